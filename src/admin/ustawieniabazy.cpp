/*
 * Loads and stores the maintenance and replica settings of one database as text values under the
 * key that KluczBazy gives for its name. Flags are kept as "1" or "0", and day counts and dates
 * pass through as plain strings, with no check here. Reading and writing are not mirror images:
 * some values are read but not written back, and an empty copies folder is replaced on reading.
 * Value names are repeated as literals in each read and write pair, so a renamed one must change
 * in both.
 */
#include "admin/ustawieniabazy.h"

#include "admin/konserwacja.h"
#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/registry.h"

namespace admin {

namespace {

QString flaga(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

UstawieniaBazy UstawieniaBazyOdczyt(const QString &nazwa)
{
    const QString k = KluczBazy(nazwa);
    auto read = [&](const char *name) { return core::RegRead(k, QString::fromUtf8(name), QString()); };
    // Only the exact text "1" counts as on; a missing value reads as empty and so is off, as "0"
    // is.
    auto on = [&](const char *name) { return read(name) == QLatin1String("1"); };
    UstawieniaBazy u;
    u.defrag = on("Defragmentacja");
    u.defragPotwierdz = on("Defragmentacja potwierdz");
    u.defragDni = read("Defragmentacja co dni");
    u.defragData = read("Defragmentacja data");
    u.kopia = on("Kopia");
    u.kopiaPotwierdz = on("Kopia potwierdz");
    u.kopiaDni = read("Kopia co dni");
    u.kopiaData = read("Kopia data");
    u.kopiaDzienna = on("Kopia dzienna");
    u.kopiaFolder = read("Kopia folder");
    // Callers get the default folder in place of an empty one; saving the same structure back then
    // stores that default as the database's own setting.
    if (u.kopiaFolder.isEmpty())
        u.kopiaFolder = core::FolderArchiwum;
    return u;
}

void UstawieniaBazyZapis(const QString &nazwa, const UstawieniaBazy &u, bool zDzienna)
{
    const QString k = KluczBazy(nazwa);
    auto write = [&](const char *name, const QString &value) {
        try {
            core::RegWrite(k, QString::fromUtf8(name), value);
        } catch (...) {
            // A value that cannot be written is skipped; the others still are.
            core::ErrorLog(QStringLiteral("UstawieniaBazyZapis"));
        }
    };
    write("Defragmentacja", flaga(u.defrag));
    write("Defragmentacja potwierdz", flaga(u.defragPotwierdz));
    write("Defragmentacja co dni", u.defragDni);
    write("Kopia", flaga(u.kopia));
    write("Kopia potwierdz", flaga(u.kopiaPotwierdz));
    if (zDzienna)
        write("Kopia dzienna", flaga(u.kopiaDzienna));
    write("Kopia co dni", u.kopiaDni);
    write("Kopia folder", u.kopiaFolder);
}

UstawieniaRepliki ReplikaUstawieniaOdczyt(const QString &nazwa)
{
    const QString k = KluczBazy(nazwa);
    // Read without creating anything: a database without replicas keeps
    // its key as it is.
    auto read = [&](const char *name) {
        const QVariant v = core::RegValueQuery(k, QString::fromUtf8(name));
        // A missing value becomes an empty string, which gives a flag that is off or an empty
        // folder.
        return v.isValid() ? v.toString() : QString();
    };
    auto on = [&](const char *name) { return read(name) == QLatin1String("1"); };
    UstawieniaRepliki r;
    r.replika = on("Replika");
    r.folder = read("Replika folder");
    r.otworz = on("Replika otworz");
    r.zapis = on("Replika zapis");
    r.zapisPotwierdz = on("Replika zapis potwierdz");
    r.aktualizacja = on("Replika aktualizacja");
    r.aktualizacjaPotwierdz = on("Replika aktualizacja potwierdz");
    return r;
}

void ReplikaUstawieniaZapis(const QString &nazwa, const UstawieniaRepliki &r)
{
    const QString k = KluczBazy(nazwa);
    // Each value has its own try: after a failure the log gets an entry, the old value stays and
    // the rest are still written, so the stored set can mix old and new. The caller is not told.
    auto write = [&](const char *name, const QString &value) {
        try {
            core::RegWrite(k, QString::fromUtf8(name), value);
        } catch (...) {
            core::ErrorLog(QStringLiteral("ReplikaUstawieniaZapis"));
        }
    };
    write("Replika", flaga(r.replika));
    write("Replika folder", r.folder);
    write("Replika aktualizacja", flaga(r.aktualizacja));
    write("Replika aktualizacja potwierdz", flaga(r.aktualizacjaPotwierdz));
    write("Replika zapis", flaga(r.zapis));
    write("Replika zapis potwierdz", flaga(r.zapisPotwierdz));
    write("Replika otworz", flaga(r.otworz));
}

} // namespace admin
