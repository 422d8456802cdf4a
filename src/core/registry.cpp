/*
 * Reads and writes the program's settings as named values in a tree of keys, all through one
 * shared SettingsStore. Small helpers build the backslash paths, the low-level calls turn store
 * values into QVariant or text, and the functions for databases, printers and reports are built on
 * those. A plain value write needs its key to exist, so saving creates the key first. Reading is
 * not passive: RegRead puts a missing value's default back into an existing key. The saving
 * functions and the printer and report reads catch exceptions and pass them to ErrorReport, so a
 * caller learns of a failure there or from RegOstatniBlad.
 */
#include "core/registry.h"

#include "core/errorreport.h"
#include "core/programsettings.h"
#include "platform/db/database.h"
#include "platform/settings/settingsstore.h"

#include <QDir>
#include <QFileInfo>

namespace core {

using platform::settings::SettingsStore;

namespace {

// Fetched anew on each use instead of being kept, because RegZamknij closes the instance and a
// later call opens another.
SettingsStore &store() { return SettingsStore::instance(); }

QString child(const QString &parent, const QString &name)
{
    return parent + QLatin1Char('\\') + name;
}

QString baseKey(const QString &name) { return child(kKluczBazy, name); }

QString printKey(const QString &printer, const QString &paper)
{
    return child(child(kKluczDrukarki, printer), paper);
}

// Depth of the subkeys below `path`: 0 without subkeys. Stops counting once
// `limit` is passed.
int subkeyDepth(const QString &path, int limit)
{
    // The result is exact up to `limit`; beyond that it only says "deeper". With limit 3 and
    // key\a\b\c\d the calls go down with limits 3, 2, 1, 0; the last one sees d, adds 1 without
    // going further, and the sum on the way back is 4.
    int deepest = 0;
    for (const QString &name : store().subkeys(path)) {
        const int d = 1 + (limit > 0 ? subkeyDepth(child(path, name), limit - 1) : 0);
        deepest = std::max(deepest, d);
        if (deepest > limit)
            break;
    }
    return deepest;
}

// Accepts whole numbers in the 16-bit signed range, with spaces around them ignored: " 15 " gives
// 15, while "40000", "1,5" and an empty text throw. Callers need a catch around it, as
// RegPrintKeyRead has.
int toInteger(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < -32768 || v > 32767)
        throw ProgramError(13, QStringLiteral("Niezgodność typów: „%1” nie jest liczbą całkowitą.").arg(text));
    return v;
}

} // namespace

void RegKeyCreate(const QString &path) { store().createKey(path); }

bool RegKeyExists(const QString &path) { return store().keyExists(path); }

bool RegKeyDelete(const QString &parent, const QString &name)
{
    return store().deleteKey(child(parent, name));
}

QVariant RegValueQuery(const QString &path, const QString &name)
{
    const auto v = store().value(path, name);
    if (!v)
        return {};
    switch (v->type) {
    // A null text is turned into an empty one, so that a stored empty value can be told from a
    // null QString by the caller.
    case SettingsStore::Type::Text: return v->text.isNull() ? QString(QLatin1String("")) : v->text;
    case SettingsStore::Type::Number: return QVariant::fromValue(v->number);
    // A binary value comes out as an invalid QVariant, the same as a missing one, so RegRead
    // answers it with the fallback.
    case SettingsStore::Type::Binary: break;
    }
    return {};
}

void RegValueSet(const QString &path, const QString &name, const QVariant &value, RegKind kind)
{
    SettingsStore::Value v;
    if (kind == RegKind::Number) {
        bool ok = false;
        v.type = SettingsStore::Type::Number;
        // The conversion goes through 64 bits and then keeps the low 32, so -1 is stored as
        // 4294967295. A value that is no number leaves `ok` false and returns before the store is
        // touched, which keeps the old value.
        v.number = quint32(value.toLongLong(&ok));
        if (!ok)
            return;
    } else {
        v.type = SettingsStore::Type::Text;
        v.text = value.toString();
    }
    store().setValue(path, name, v);
}

void RegWrite(const QString &path, const QString &name, const QString &text)
{
    // Unlike RegValueSet this also works for a path not there yet, which is why the report
    // settings use it: their sections have no separate creation step.
    store().writeText(path, name, text);
}

QString RegRead(const QString &path, const QString &name, const QString &fallback)
{
    const QVariant v = RegValueQuery(path, name);
    // Validity is tested, not emptiness: a stored empty text is a real answer and must not be
    // replaced by the fallback.
    if (v.isValid())
        return v.toString();
    // From here on the default is a stored value, so changing a fallback in the code does not
    // affect keys that have already been read once. The fallback is returned whether or not the
    // write took place.
    RegValueSet(path, name, fallback);
    return fallback;
}

bool RegKeyEnum(const QString &path, QStringList &names)
{
    const QStringList found = store().subkeys(path);
    if (found.isEmpty())
        return false;
    names = found;
    // Two subkeys "A" and "B" give a list of three, so a caller must stop at the empty name or at
    // size minus one. The list passed in is replaced, not extended.
    names << QString();
    return true;
}

void RegZamknij() { SettingsStore::closeInstance(); }

QString RegOstatniBlad()
{
    SettingsStore &s = store();
    // The error is that of the latest store call, so this must be asked straight after the
    // operation in question; another read or write in between may change the answer.
    const QString blad = s.lastError();
    if (blad.isEmpty())
        return {};
    QString tekst = QStringLiteral("Ustawienia programu nie mogą być zapisane w pliku %1. ")
                        .arg(QDir::toNativeSeparators(QFileInfo(s.filePath()).absoluteFilePath()))
        + blad;
    // Closes the sentence when the store's reason has no full stop, because RegZapisBlad appends
    // further sentences to it.
    if (!tekst.endsWith(QLatin1Char('.')))
        tekst += QLatin1Char('.');
    return tekst;
}

QString RegZapisBlad()
{
    // Called for the error it leaves behind, which the next line picks up; no other store call may
    // come between the two.
    store().createKey(kKluczPakiet);
    const QString tekst = RegOstatniBlad();
    if (tekst.isEmpty())
        return {};
    return tekst + QStringLiteral(" Sprawdź prawo zapisu w tym folderze i wolne miejsce na dysku; dopóki ustawień "
                                  "nie można zapisać, program nie zapamięta listy baz danych ani zmian ustawień.");
}

bool RegKeyDeleteTree(const QString &parent, const QString &name)
{
    if (!store().keyExists(parent))
        return true;
    const QString key = child(parent, name);
    if (!store().keyExists(key))
        return false;
    // Measured before anything is deleted, so a tree that is too deep is refused whole. Three
    // levels below the key give 3 and pass, a fourth gives 4 and stops here.
    if (subkeyDepth(key, 3) > 3)
        return false;
    return store().deleteTree(key);
}

// The "Replika" values are not among these, so a new entry starts without them and
// RegBaseKeyRename has to supply their defaults itself.
QList<std::pair<QString, QString>> RegBaseKeyDefaults(const QString &folderKopii)
{
    const QString pusty(QLatin1String(""));   // stored as an empty text, not as nothing
    return {
        {QStringLiteral("Defragmentacja"), QStringLiteral("0")},
        {QStringLiteral("Defragmentacja potwierdz"), QStringLiteral("0")},
        {QStringLiteral("Defragmentacja co dni"), QStringLiteral("30")},
        {QStringLiteral("Defragmentacja data"), pusty},
        {QStringLiteral("Kopia"), QStringLiteral("0")},
        {QStringLiteral("Kopia potwierdz"), QStringLiteral("0")},
        {QStringLiteral("Kopia co dni"), QStringLiteral("3")},
        {QStringLiteral("Kopia data"), pusty},
        {QStringLiteral("Kopia folder"), folderKopii},
    };
}

// Saving under a name already listed sets its maintenance options back to the defaults and empties
// its dates; values not written here stay. If a step throws, what was written before it remains.
void RegBaseKeySave(const QString &name, const QString &filePath)
{
    try {
        const QString key = baseKey(name);
        RegKeyCreate(key);
        RegValueSet(key, QStringLiteral("Folder"), filePath);
        RegValueSet(key, QStringLiteral("Aktywna"), QStringLiteral("1"));
        for (const auto &[valueName, text] : RegBaseKeyDefaults(FolderArchiwum))
            RegValueSet(key, valueName, text);
        // Comes after the key is created, since the page size is recorded only in an entry that
        // exists.
        RegBasePageSizeSave(name, filePath);
    } catch (...) {
        ErrorReport(QStringLiteral("RegBaseKeySave"));
    }
}

bool RegBaseListed(const QString &filePath)
{
    if (filePath.isEmpty())
        return false;
    // Both sides are made absolute with Qt's separators before comparing, so a difference in
    // slashes or a relative path does not hide a match.
    const QString plik = QFileInfo(filePath).absoluteFilePath();
    for (const QString &name : store().subkeys(kKluczBazy)) {
        const QString key = baseKey(name);
        const QString folder = RegRead(key, QStringLiteral("Folder"), QString());
        // An entry with an empty folder is passed over first, because an empty path must not be
        // resolved and compared. These reads use RegRead, so an entry lacking either value gains
        // it as an empty text.
        if (!folder.isEmpty() && RegRead(key, QStringLiteral("Aktywna"), QString()) == QLatin1String("1")
            && QFileInfo(QDir::fromNativeSeparators(folder)).absoluteFilePath() == plik)
            return true;
    }
    return false;
}

int RegBasePageSizeRead(const QString &name, const QString &filePath)
{
    const int size = RegValueQuery(baseKey(name), kRozmiarStrony).toString().toInt();
    if (!platform::db::isCipherPageSize(size))
        return 0;
    // A size the database layer already knows in this process takes precedence; the stored one
    // only fills the gap.
    if (!filePath.isEmpty() && !platform::db::knownCipherPageSize(filePath))
        platform::db::rememberCipherPageSize(filePath, size);
    return size;
}

void RegBasePageSizeSave(const QString &name, const QString &filePath)
{
    const int size = platform::db::knownCipherPageSize(filePath);
    if (!platform::db::isCipherPageSize(size))
        return;
    const QString key = baseKey(name);
    // Written only when it differs. A missing value reads as an empty text, which differs from
    // "4096", so the first recording goes through as well.
    if (RegKeyExists(key) && RegValueQuery(key, kRozmiarStrony).toString() != QString::number(size))
        RegValueSet(key, kRozmiarStrony, QString::number(size));
}

void RegBaseKeyRename(const QString &oldName, const QString &newName, const QString &newFilePath)
{
    try {
        const QString oldKey = baseKey(oldName);
        // "Firma" to "FIRMA" takes this branch. The copying below would read and write one and the
        // same key and then delete it.
        if (oldName.compare(newName, Qt::CaseInsensitive) == 0) {
            // The same key in another case: renamed in place, so it is never
            // deleted and keeps every value.
            store().renameKey(oldKey, newName);
            RegValueSet(baseKey(newName), QStringLiteral("Folder"), newFilePath);
            return;
        }
        // The settings of the database move, each read with its default,
        // so one the old key lacks arrives as that default. The dates of
        // the last compaction and copy start empty and the daily copy is
        // not carried; values other programs keep there stay behind. The
        // cipher page size describes the file, which keeps it.
        RegBaseKeySave(newName, newFilePath);
        const QString newKey = baseKey(newName);
        const std::pair<const char *, QString> przenoszone[] = {
            {"Aktywna", QStringLiteral("1")},
            {"Defragmentacja", QStringLiteral("0")},
            {"Defragmentacja potwierdz", QStringLiteral("0")},
            {"Defragmentacja co dni", QStringLiteral("30")},
            {"Kopia", QStringLiteral("0")},
            {"Kopia potwierdz", QStringLiteral("0")},
            {"Kopia co dni", QStringLiteral("3")},
            {"Kopia folder", FolderArchiwum},
            {"Replika", QString(QLatin1String(""))},
            {"Replika folder", FolderArchiwum},
            {"Replika aktualizacja", QString(QLatin1String(""))},
            {"Replika aktualizacja potwierdz", QString(QLatin1String(""))},
            {"Replika zapis", QString(QLatin1String(""))},
            {"Replika zapis potwierdz", QString(QLatin1String(""))},
            {"Replika otworz", QString(QLatin1String(""))},
        };
        for (const auto &[valueName, fallback] : przenoszone) {
            const QString name = QString::fromLatin1(valueName);
            // An "Aktywna" of "0" in the old entry replaces the "1" just saved, so an inactive
            // database stays inactive under its new name.
            RegValueSet(newKey, name, RegRead(oldKey, name, fallback));
        }
        // Copied as the raw store value, so its type is kept, and only when present: no default is
        // made up for an unknown page size.
        if (const auto size = store().value(oldKey, kRozmiarStrony))
            store().setValue(newKey, kRozmiarStrony, *size);
        // Last on purpose: an exception in the copying above skips it and leaves the old entry in
        // place.
        RegKeyDeleteTree(kKluczBazy, oldName);
    } catch (...) {
        ErrorReport(QStringLiteral("RegBaseKeyRename"));
    }
}

void RegPrintKeySave(const QString &printer, const QString &paper, int standard, int top,
                     int bottom, int left)
{
    try {
        const QString key = printKey(printer, paper);
        RegKeyCreate(key);
        RegValueSet(key, QStringLiteral("Standard"), QString::number(standard));
        RegValueSet(key, QStringLiteral("Margines gorny"), QString::number(top));
        RegValueSet(key, QStringLiteral("Margines dolny"), QString::number(bottom));
        RegValueSet(key, QStringLiteral("Margines lewy"), QString::number(left));
    } catch (...) {
        ErrorReport(QStringLiteral("RegPrintKeySave"));
    }
}

bool RegPrintKeyRead(const QString &printer, const QString &paper, int &standard, int &top,
                     int &bottom, int &left)
{
    const QString key = printKey(printer, paper);
    // Asked before the reads so that the answer describes the state the caller found. The reads
    // can complete a partly filled key but do not create a missing one.
    const bool existed = RegKeyExists(key);
    try {
        // The values are converted one after another, and the first bad one ends the sequence.
        // With "abc" as the top margin, `standard` is already set while `top`, `bottom` and `left`
        // keep what the caller passed in, so callers should set them beforehand.
        standard = toInteger(RegRead(key, QStringLiteral("Standard"), QStringLiteral("1")));
        top = toInteger(RegRead(key, QStringLiteral("Margines gorny"), QStringLiteral("15")));
        bottom = toInteger(RegRead(key, QStringLiteral("Margines dolny"), QStringLiteral("15")));
        left = toInteger(RegRead(key, QStringLiteral("Margines lewy"), QStringLiteral("20")));
    } catch (...) {
        ErrorReport(QStringLiteral("RegPrintKeyRead"));
    }
    return existed;
}

void RepReportKeySave(const QString &section, const QString &name, const QString &text)
{
    try {
        RegWrite(child(kKluczRaporty, section), name, text);
    } catch (...) {
        ErrorReport(QStringLiteral("RepReportKeySave"));
    }
}

QString RegReportKeyRead(const QString &section, const QString &name)
{
    try {
        // A name missing from an existing section is stored there as an empty text by this read.
        // Only the exception path below returns a null string.
        return RegRead(child(kKluczRaporty, section), name, QString(QLatin1String("")));
    } catch (...) {
        ErrorReport(QStringLiteral("RegReportKeyRead"));
        return {};
    }
}

} // namespace core
