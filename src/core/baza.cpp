#include "core/baza.h"

#include "core/errorreport.h"
#include "core/rozmowa.h"
#include "platform/db/maintenance.h"

namespace core {

namespace {

// The password registered with the error reporter while it is in use.
HasloBazy &sekret()
{
    static HasloBazy s;
    return s;
}

void sekretUstaw(const QString &password)
{
    if (!sekret().isEmpty())
        ErrorSecretRemove(sekret().tekst());
    sekret() = password;
    if (!password.isEmpty())
        ErrorSecretAdd(password);
}

} // namespace

namespace {

// Opens `path` as the program's database; with `expected` valid, only that
// file (checked on the engine's descriptor before anything of the file is
// read or written: a crash's journal rolled back, the mark given).
void polacz(const QString &path, const QString &password, bool readOnly, bool exclusive,
            const platform::db::FileIdentity &expected)
{
    BaseDisconnect();
    platform::db::OpenOptions options;
    options.password = password;
    options.readOnly = readOnly;
    options.exclusive = exclusive;
    options.file = expected;
    BazaDb.open(path, options);
    // The file's mark, which its crash journals carry.
    if (!readOnly)
        BazaDb.markFile();
    BazaPlik = BazaDb.fileIdentity();
    BazaPlikNazwa = path;
    BazaPlikPoKonserwacji = false;
    BazaPolaczona = true;
    BazaHaslo = password;
    BazaTylkoOdczyt = readOnly;
    sekretUstaw(password);
}

} // namespace

bool BaseConnect(const QString &path, const QString &password, bool readOnly, bool exclusive)
{
    try {
        polacz(path, password, readOnly, exclusive, {});
        return true;
    } catch (...) {
        BazaPolaczona = false;
        ErrorReport(QStringLiteral("BaseConnect"));
        return false;
    }
}

void BaseDisconnect()
{
    if (!BazaPolaczona)
        return;
    try {
        BazaDb.close();
        BazaPolaczona = false;
        BazaHaslo.clear();
        BazaTylkoOdczyt = false;
        sekretUstaw(QString());
    } catch (...) {
        ErrorReport(QStringLiteral("BaseDisconnect"));
    }
}

platform::db::FileIdentity BazaPlikDla(const QString &path)
{
    return path == BazaPlikNazwa ? BazaPlik : platform::db::FileIdentity{};
}

bool BaseConnectSame(const QString &path, const QString &password, bool readOnly,
                     const platform::db::FileIdentity &expected, QString &error)
{
    const bool finished = BazaPlikPoKonserwacji && path == BazaPlikNazwa;
    const auto elsewhere = [&] {
        BazaPlik = expected;
        BazaPlikPoKonserwacji = finished;
        error = platform::db::nameLeadsElsewhere(path, finished).message();
        return false;
    };
    // The file under the name is compared first: another file put there is
    // never tried with the password (its failure would tell of the
    // password, not of the file).
    if (const platform::db::FileIdentity now = platform::db::identityOfName(path);
        now.valid() && !platform::db::isFileMeant(path, now, expected)) {
        BaseDisconnect();
        return elsewhere();
    }
    // The same before the first read: a file put under the name since is
    // refused before its journal is played or its mark written.
    try {
        polacz(path, password, readOnly, false, expected);
    } catch (...) {
        BazaPolaczona = false;
        if (expected.valid() && !platform::db::isFileMeant(path, platform::db::identityOfName(path), expected))
            return elsewhere();
        ErrorReport(QStringLiteral("BaseConnect"));
        error.clear();
        return false;
    }
    if (platform::db::isFileMeant(path, BazaDb.fileIdentity(), expected))
        return true;
    BaseDisconnect();
    return elsewhere();
}

BazaWpis *BazaBiezaca()
{
    const int index = OknoGlowneGet().bazaIndeks();
    if (index < 0 || index >= int(BazaLista.size()))
        return nullptr;
    return &BazaLista[std::size_t(index)];
}

} // namespace core
