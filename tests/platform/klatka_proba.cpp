// A stand-in for the picture helper: it shuts itself in the helper's
// sandbox (platform::rysownik::Zamknij), then tries the one thing its first
// argument names on the path its second names. Exit code: 10 refused with
// EPERM, 11 done, 12 failed otherwise, 13 not shut in.

#include "platform/picture/rysownik/klatka.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 12;
    if (!platform::rysownik::Zamknij())
        return 13;
    const std::string co = argv[1];
    const char *sciezka = argv[2];
    long wynik = -1;
    errno = 0;
    if (co == "read")
        wynik = open(sciezka, O_RDONLY);
    else if (co == "write")
        wynik = open(sciezka, O_WRONLY);
    else if (co == "read-write")
        wynik = open(sciezka, O_RDWR);
    else if (co == "append")
        wynik = open(sciezka, O_WRONLY | O_APPEND);
    else if (co == "truncate")
        wynik = open(sciezka, O_RDONLY | O_TRUNC);
    else if (co == "create")
        wynik = open(sciezka, O_RDONLY | O_CREAT, 0600);
    else if (co == "open, the old call")
        wynik = syscall(SYS_open, sciezka, O_WRONLY);
    else if (co == "creat")
        wynik = creat(sciezka, 0600);
    else if (co == "unlink")
        wynik = unlink(sciezka);
    else if (co == "rename")
        wynik = rename(sciezka, (std::string(sciezka) + ".x").c_str());
    else if (co == "chmod")
        wynik = chmod(sciezka, 0777);
    else if (co == "local socket")
        wynik = socket(AF_UNIX, SOCK_STREAM, 0);
    else if (co == "network socket")
        wynik = socket(AF_INET, SOCK_STREAM, 0);
    else if (co == "socket pair") {
        int para[2];
        wynik = socketpair(AF_UNIX, SOCK_STREAM, 0, para);
    } else if (co == "exec")
        wynik = execl(sciezka, sciezka, static_cast<char *>(nullptr));
    else if (co == "ptrace")
        wynik = ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    else
        return 12;
    if (wynik >= 0)
        return 11;
    return errno == EPERM ? 10 : 12;
}
