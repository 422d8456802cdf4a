#include "platform/proces.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace platform {

bool ProcesBezZrzutow()
{
    const rlimit brak{0, 0};
    const bool limit = setrlimit(RLIMIT_CORE, &brak) == 0;
    return prctl(PR_SET_DUMPABLE, 0) == 0 && limit;
}

} // namespace platform
