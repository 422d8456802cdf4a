#pragma once

// The settings tree shared with the other programs of the suite: the
// low-level key and value operations over the settings store, and the fixed
// layouts of the database keys, printer margin keys and report keys.
// Flags are the texts "1" and "0", numbers decimal texts. Paths are key names
// joined by backslashes below the current user's tree.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

namespace core {

inline const QString kKluczPakiet = QStringLiteral("SOFTWARE\\Wolvar Software\\Zenkor");
inline const QString kKluczBazy = kKluczPakiet + QStringLiteral("\\Bazy danych");
inline const QString kKluczFiltry = kKluczPakiet + QStringLiteral("\\Filtry");
inline const QString kKluczRaporty = kKluczPakiet + QStringLiteral("\\Raporty");
inline const QString kKluczDrukarki = kKluczPakiet + QStringLiteral("\\Drukarki");
inline const QString kKluczBazomir = kKluczPakiet + QStringLiteral("\\Bazomir");

enum class RegKind { Text, Number };

// Low level. The store's own failures are never reported: a key that cannot
// be created or opened means nothing is written, reads give nothing.
void RegKeyCreate(const QString &path);
bool RegKeyExists(const QString &path);
// Deletes `name` under `parent`; it must have no subkeys.
bool RegKeyDelete(const QString &parent, const QString &name);
// A text value as QString, a 32-bit number as quint32; an invalid QVariant
// when missing or of another type.
QVariant RegValueQuery(const QString &path, const QString &name);
// Writes into an existing key only; nothing when the key is missing.
void RegValueSet(const QString &path, const QString &name, const QVariant &value,
                 RegKind kind = RegKind::Text);

// Creates the key path and writes a text.
void RegWrite(const QString &path, const QString &name, const QString &text);
// The value as text (a number as its decimal text). A missing value (or one
// of another type) gives `fallback`, which is then written back when the key
// exists; a missing key stays missing. A stored empty text reads as "".
QString RegRead(const QString &path, const QString &name, const QString &fallback = {});

// Subkey names of `path` in the store's order into slots 0..n-1 of `names`,
// with one spare empty slot n after them. False, `names` untouched, when the
// key is missing or has no subkeys.
bool RegKeyEnum(const QString &path, QStringList &names);
// Deletes `name` under `parent` with up to three levels of subkeys, all or
// nothing. True when the parent is missing (nothing to delete); false when
// the key is missing or holds a fourth level (then nothing is deleted).
bool RegKeyDeleteTree(const QString &parent, const QString &name);

// Closes the store as the program ends, every setting written into its file
// itself (nothing when no setting was read or written); a later call opens
// it again.
void RegZamknij();
// Whether the settings can be written now: the suite key is written once;
// empty when that worked, else the Polish sentence that names the settings
// file, the reason and what to do (the program then keeps no handy list and
// no change of its settings).
QString RegZapisBlad();
// The failure of the last call on the settings, as a Polish sentence that
// names the settings file and the reason (a full disk said so); empty when
// it succeeded.
QString RegOstatniBlad();

// Database keys of the handy list under "Bazy danych".
void RegBaseKeySave(const QString &name, const QString &filePath);
// The values a new key of the handy list starts with besides "Folder" and
// "Aktywna" (its maintenance off, with its intervals, no dates yet, the
// copies in `folderKopii`), in the order they are written.
QList<std::pair<QString, QString>> RegBaseKeyDefaults(const QString &folderKopii);
void RegBaseKeyRename(const QString &oldName, const QString &newName, const QString &newFilePath);
// Whether an active key of the handy list names the file `filePath` in its
// "Folder" (as an absolute path; the store is read now, so a key the
// database wizard wrote while the program ran counts).
bool RegBaseListed(const QString &filePath);
// The cipher page size of an entry's file, "Rozmiar strony" ("4096" or
// "1024"; missing or anything else: not known, and the file is tried with
// 4 KB, then 1 KB pages). Reading it tells the database layer, so the file
// opens at the first guess; 0 when not known.
inline const QString kRozmiarStrony = QStringLiteral("Rozmiar strony");
int RegBasePageSizeRead(const QString &name, const QString &filePath);
// Records in an existing entry the page size the file last opened with in
// this process (nothing when it is not known, or not encrypted).
void RegBasePageSizeSave(const QString &name, const QString &filePath);

// Printer margins, per printer and paper.
void RegPrintKeySave(const QString &printer, const QString &paper, int standard, int top,
                     int bottom, int left);
// Reads the four values with their defaults ("1", "15", "15", "20"); true
// when the key existed before the read.
bool RegPrintKeyRead(const QString &printer, const QString &paper, int &standard, int &top,
                     int &bottom, int &left);

// Print-dialog memory and export settings under "Raporty\<section>".
void RepReportKeySave(const QString &section, const QString &name, const QString &text);
QString RegReportKeyRead(const QString &section, const QString &name);

} // namespace core
