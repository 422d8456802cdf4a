#pragma once

// The repaired file written: the structure, every table's rows, the
// AUTOINCREMENT counters, the indexes, views and triggers, and its check.

#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/maintenance_shared.h"
#include "platform/db/repair/damagedfile.h"
#include "platform/db/repair/findings.h"
#include "platform/db/repair/indexes.h"
#include "platform/db/repair/loosepages.h"

#include <QString>

#include <vector>

namespace platform::db::repair {

// Writes into `target` (open on the new file) what the damaged file holds
// of `objects`, and counts into `report` what it could not. Refuses
// (err::Corrupt) a new file that does not hold every row written into it
// or whose own integrity check finds a problem; a full disk ends it.
void writeRepaired(DamagedFile &file, Database &target, const std::vector<maint::SchemaObject> &objects,
                   const Findings &findings, const QString &checkFailure, const LooseEvidence &evidence,
                   ListedByTable &listed, RepairReport &report);

} // namespace platform::db::repair
