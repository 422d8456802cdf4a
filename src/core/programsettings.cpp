/*
 * Moves settings between the settings tree and the global strings of the header. Folders and
 * options are read straight into their variables, while named parameters go through a cache of two
 * parallel lists, filled on first use; changes to them reach the tree in RegParProgSaveAll. The
 * program key is built from the title, so a title change has to come before RegPakietKeyCreate,
 * and RegPakietKeyOpen follows that. The public Reg functions defined here hand any exception to
 * ErrorReport instead of passing it to the caller.
 */
#include "core/programsettings.h"

#include "core/errorreport.h"
#include "core/foldery.h"
#include "core/registry.h"
#include "pelikor_version.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace core {

namespace {

const QString kZapiszPrzyWyjsciu = QStringLiteral("Zapisz przy wyjsciu");

void setProgramKlucz()
{
    // Takes the title as it stands now. A later ProgramTytulSet leaves the key alone until this
    // runs again, so a second copy needs its own title first to get its own key.
    ProgramKlucz = kKluczPakiet + QLatin1Char('\\') + ProgramTytul();
}

struct FolderSetting {
    const char *name;
    QString *value;
};

// The order in which the folders are read and written.
const FolderSetting kFolders[] = {
    {"Folder baza", &FolderBaza},         {"Folder archiwum", &FolderArchiwum},
    {"Folder roboczy", &FolderRoboczy},   {"Folder pomoc", &FolderPomoc},
    {"Folder dokumenty", &FolderDokumenty}, {"Folder raport", &FolderRaport},
    {"Folder pakiet", &FolderPakiet},
};

// Index of `name` in the cache (exact comparison), -1 when absent.
qsizetype cacheIndex(const QString &name)
{
    // The bound stops before the spare last slot, so its empty name is never matched; a cache not
    // yet started gives -1 as well.
    for (qsizetype i = 0; i + 1 < ParProgNazwy.size(); ++i)
        if (ParProgNazwy[i] == name)
            return i;
    return -1;
}

// Fills the spare slot and adds a new one behind it: names {flag, ""} become {flag, name, ""}.
// Both lists must grow together, as an index found in one is used in the other. Callers look the
// name up first; a second entry for it would never be found.
void cacheAppend(const QString &name, const QString &value)
{
    if (ParProgNazwy.isEmpty()) {   // the cache was never started
        ParProgNazwy = QStringList{kZapiszPrzyWyjsciu, QString()};
        ParProgWartosci = QStringList{RegRead(ProgramKluczBiezacy(), kZapiszPrzyWyjsciu, QStringLiteral("0")), QString()};
    }
    ParProgNazwy.back() = name;
    ParProgWartosci.back() = value;
    ParProgNazwy << QString();
    ParProgWartosci << QString();
}

} // namespace

const QString &ProgramKluczBiezacy()
{
    if (ProgramKlucz.isEmpty())
        setProgramKlucz();
    return ProgramKlucz;
}

QString ProgramWersja()
{
    return QStringLiteral("%1.%2.%3")
        .arg(pelikor::kVersionMajor)
        .arg(pelikor::kVersionMinor)
        .arg(pelikor::kVersionRevision);
}

namespace {
QString &tytul()
{
    // Created on the first call, so the title can be asked for before or after any other global is
    // set up.
    static QString t;
    return t;
}
} // namespace

QString ProgramTytul()
{
    return tytul().isEmpty() ? QString::fromLatin1(pelikor::kApplicationTitle) : tytul();
}

void ProgramTytulSet(const QString &title) { tytul() = title; }

QString ProgramFolder()
{
    // Qt knows the executable's folder only once an application object exists.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QStringList FolderyDanych()
{
    QStringList folders;
    // The order is a search order: the system's data folders as Qt lists them, then the folder
    // placed relative to the executable. None is checked for existence.
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << QDir(data).filePath(QStringLiteral("pelikor"));
    folders << QDir::cleanPath(QDir(ProgramFolder()).filePath(QStringLiteral(PELIKOR_DATA_FROM_BIN)));
    return folders;
}

void RegPakietKeyCreate()
{
    try {
        setProgramKlucz();
        RegKeyCreate(kKluczPakiet);
        RegKeyCreate(kKluczBazy);
        RegKeyCreate(kKluczFiltry);
        RegKeyCreate(ProgramKlucz);
        RegKeyCreate(kKluczRaporty);
        // Starts the cache afresh, dropping parameters cached earlier. The flag is read only now,
        // when the program key exists.
        ParProgNazwy = QStringList{kZapiszPrzyWyjsciu, QString()};
        ParProgWartosci = QStringList{RegRead(ProgramKlucz, kZapiszPrzyWyjsciu, QStringLiteral("0")), QString()};
    } catch (...) {
        ErrorReport(QStringLiteral("RegPakietKeyCreate"));
    }
}

void RegPakietKeyOpen()
{
    try {
        setProgramKlucz();
        // The fallback is the variable's present value, so a folder set before this call is kept
        // when the tree has none.
        for (const FolderSetting &f : kFolders)
            *f.value = RegRead(ProgramKlucz, QString::fromLatin1(f.name), *f.value);
        const std::tuple<const char *, QString *, QString> options[] = {
            {"Popraw2Click", &PoprawDwuklik, QStringLiteral("1")},
            {"Nie zamykaj", &NieZamykaj, QStringLiteral("0")},
            {"Bez MAPI", &BezMapi, QStringLiteral("0")},
            {"Auto Refresh", &AutoRefresh, QStringLiteral("0")},
            {"Rozmiar czcionki kartoteki", &RozmiarCzcionkiKartoteki, QStringLiteral("8")},
            {"Rozmiar czcionki slownika", &RozmiarCzcionkiSlownika, QStringLiteral("8")},
            {"Rozmiar MDI", &RozmiarMdi, QString(QLatin1String(""))},
            {"Adres bledow", &AdresBledow, kAdresBledowDomyslny},
            {"Adres pytan", &AdresPytan, kAdresPytanDomyslny},
        };
        // Values are assigned one at a time: if a read throws, the settings before it are already
        // new, the later ones keep their old values and "Wersja" is not written.
        for (const auto &[name, value, fallback] : options)
            *value = RegRead(ProgramKlucz, QString::fromLatin1(name), fallback);
        RegWrite(ProgramKlucz, QStringLiteral("Wersja"), ProgramWersja());
    } catch (...) {
        ErrorReport(QStringLiteral("RegPakietKeyOpen"));
    }
}

void RegPakietKeySave()
{
    try {
        for (const QString &key : {ProgramKluczBiezacy(), kKluczPakiet})
            for (const FolderSetting &f : kFolders)
                RegWrite(key, QString::fromLatin1(f.name), *f.value);
    } catch (...) {
        ErrorReport(QStringLiteral("RegPakietKeySave"));
    }
}

QString RegParProgRead(const QString &name, const QString &fallback)
{
    try {
        // A cached value wins over the tree and over `fallback`, which therefore counts only on
        // the first read of a name. After an exception the result is empty, not `fallback`.
        const qsizetype i = cacheIndex(name);
        if (i >= 0)
            return ParProgWartosci[i];
        const QString value = RegRead(ProgramKluczBiezacy(), name, fallback);
        cacheAppend(name, value);
        return value;
    } catch (...) {
        ErrorReport(QStringLiteral("RegParProgRead"));
        return {};
    }
}

void RegParProgSave(const QString &name, const QString &value)
{
    try {
        const qsizetype i = cacheIndex(name);
        if (i >= 0)
            ParProgWartosci[i] = value;
        else
            cacheAppend(name, value);
    } catch (...) {
        ErrorReport(QStringLiteral("RegParProgSave"));
    }
}

void RegParProgSaveAll()
{
    try {
        // Asks the tree, not slot 0 of the cache, so changing the flag with RegParProgSave does
        // not switch the saving on or off. The call also makes sure ProgramKlucz is set for the
        // loop below.
        if (RegRead(ProgramKluczBiezacy(), kZapiszPrzyWyjsciu, QStringLiteral("0")) != QLatin1String("1"))
            return;
        // Starts at 1 and stops before the last slot: neither the flag nor the empty spare is
        // written.
        for (qsizetype i = 1; i + 1 < ParProgNazwy.size(); ++i)
            RegWrite(ProgramKlucz, ParProgNazwy[i], ParProgWartosci[i]);
    } catch (...) {
        ErrorReport(QStringLiteral("RegParProgSaveAll"));
    }
}

} // namespace core
