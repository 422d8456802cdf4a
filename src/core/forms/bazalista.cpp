/*
 * Keeps the database combo and BazaLista in step: a database enters both together once BaseCheck
 * accepts it, and BaseOpen relies on this when it uses the combo's list index as an index into
 * BazaLista. BaseListRead fills the pair from the registry at start-up, BaseOpen adds or refreshes
 * the one file the user picks, and BaseComboReload rebuilds the combo from BazaLista. Selections
 * made by this code block the combo's click for their duration. The overloads without a Rozmowa
 * supply RozmowaOkna().
 */
#include "core/forms/bazalista.h"

#include "core/baza.h"
#include "core/bazacheck.h"
#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/record.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "platform/controls/wolcombo.h"

#include <QDir>
#include <QFileInfo>

namespace core {

using platform::controls::WolCombo;

namespace {

QString bezRozszerzenia(const QString &fileName)
{
    // Drops the last four characters whatever they are, so it fits names with a three-letter
    // extension: "Firma.mdb" gives "Firma".
    return fileName.left(fileName.size() - 4);
}

BazaWpis *wpis(const QString &path)
{
    for (BazaWpis &w : BazaLista)
        if (w.Folder == path)
            return &w;
    return nullptr;
}

// Chooses `path` in the combo without raising its click.
void wybierz(WolCombo &combo, const QString &path)
{
    // The earlier state is put back rather than false, so a caller that has already blocked the
    // click keeps it blocked afterwards.
    const bool blocked = combo.blockClick();
    combo.setBlockClick(true);
    combo.setValue(path);
    combo.setBlockClick(blocked);
}

} // namespace

bool BaseListRead(WolCombo &cmbBaza, Rozmowa &ask)
{
    OknoGlowne &okno = OknoGlowneGet();
    okno.statusText(QStringLiteral("Odczyt danych z podręcznej listy baz..."));
    Klepsydra klepsydra;
    bool result = false;
    for (const QString &name : BazyKlucze) {
        if (name.isEmpty())
            continue;   // the spare slot
        try {
            const QString key = kKluczBazy + QLatin1Char('\\') + name;
            const QString path = RegRead(key, QStringLiteral("Folder"), QString());
            const QString aktywna = RegRead(key, QStringLiteral("Aktywna"), QString());
            if (aktywna != QLatin1String("1"))
                continue;
            const QString fileName = PlikNazwa(path);
            if (!path.isEmpty() && QFileInfo(path).isFile()) {
                okno.statusText(QStringLiteral("Sprawdzanie bazy %1...").arg(fileName));
                QString haslo, user;
                // Declared after haslo and so destroyed before it, while the text still exists;
                // the two lines must keep this order.
                const TekstWytrzyjNaKoncu wytrzyj(haslo);
                bool ro = false;
                RegBasePageSizeRead(name, path);
                if (!BaseCheck(path, haslo, ro, user, true, false, true, ask))
                    continue;
                RegBasePageSizeSave(name, path);
                // Two registry entries may name the same file. The second is checked too but adds
                // nothing, so the combo and BazaLista hold the path once.
                if (!cmbBaza.exists(path)) {
                    cmbBaza.addEntry(name, path);
                    BazaLista.push_back({bezRozszerzenia(fileName), path, haslo, ro, user});
                    wybierz(cmbBaza, path);
                }
                result = true;
                okno.bazaKonserwacja(path, haslo);
                continue;
            }
            // Reached when the main file is missing. An entry marked as having a replica ends in
            // this block: the replica is used if it is allowed, present and accepted, otherwise
            // the entry is passed over. The question about removal below is therefore not asked
            // for it.
            if (RegRead(key, QStringLiteral("Replika"), QString()) == QLatin1String("1")) {
                const QString otworz = RegRead(key, QStringLiteral("Replika otworz"), QString());
                const QString folder = RegRead(key, QStringLiteral("Replika folder"), QString());
                // The replica is found by name: for "Firma.mdb" it is "Replika Firma.mdb" in the
                // replica folder.
                const QString replika = QDir(folder).filePath(QStringLiteral("Replika ") + fileName);
                if (folder.isEmpty() || otworz != QLatin1String("1") || !QFileInfo(replika).isFile())
                    continue;
                okno.statusText(QStringLiteral("Sprawdzanie repliki bazy %1...").arg(fileName));
                QString haslo, user;
                const TekstWytrzyjNaKoncu wytrzyj(haslo);
                bool ro = false;
                if (BaseCheck(replika, haslo, ro, user, true, false, true, ask) && !cmbBaza.exists(replika)) {
                    cmbBaza.addEntry(QStringLiteral("Replika ") + name, replika);
                    BazaLista.push_back({QStringLiteral("Replika ") + fileName, replika, haslo, ro, user});
                    wybierz(cmbBaza, replika);
                    result = true;
                }
                continue;
            }
            klepsydra.zwolnij();
            // The deletion is part of the condition: it runs only after the user agrees, and the
            // message appears only when it reports failure. An active entry with an empty path
            // also arrives here.
            if (ask.pytanie(MessageBox::Question, ProgramTytul(),
                            QStringLiteral("Brak dostępu do pliku bazy: %1. Sprawdź plik, dysk lub połączenie "
                                           "sieciowe. Usunąć wskazanie do bazy?").arg(QDir::toNativeSeparators(path)),
                            false)
                && !RegKeyDeleteTree(kKluczBazy, name))
                ask.komunikat(MessageBox::NoIcon, ProgramTytul(),
                              QStringLiteral("Błąd usuwania klucza bazy z rejestru."));
        } catch (...) {
            // A database that cannot be read is left out; the next one is tried.
            ErrorLog(QStringLiteral("BaseListRead"));
        }
    }
    // The database chosen to open first, when it passed its check; else the
    // one used last.
    const QString startowa = RegRead(ProgramKluczBiezacy(), kBazaStartowa, QString());
    const QString ostatnia = RegParProgRead(QStringLiteral("Baza"), QString());
    // Reading the text back shows whether the combo took the name. If the start-up database is "A"
    // and the last used is "B", and only "B" passed its check, the text differs from "A" after the
    // first attempt, so the loop goes on to "B" and stops there. Empty settings are skipped, so
    // they do not clear the selection already made.
    for (const QString &nazwa : {startowa, ostatnia}) {
        if (nazwa.isEmpty())
            continue;
        const bool blocked = cmbBaza.blockClick();
        cmbBaza.setBlockClick(true);
        cmbBaza.setText(nazwa);
        cmbBaza.setBlockClick(blocked);
        if (cmbBaza.text() == nazwa)
            break;
    }
    okno.statusText(QString());
    return result;
}

bool BaseListRead(WolCombo &cmbBaza)
{
    return BaseListRead(cmbBaza, RozmowaOkna());
}

bool BaseOpen(WolCombo &cmbBaza, Rozmowa &ask)
{
    const QString path = ask.plikBazy(QStringLiteral("Wskaż bazę danych programu ") + ProgramTytul(), FolderBaza);
    if (path.isEmpty())
        return false;
    // A name that reads otherwise than it is never enters the list.
    if (const QString zla = NazwaBazyBlad(bezRozszerzenia(PlikNazwa(path))); !zla.isEmpty()) {
        ask.komunikat(MessageBox::Information, ProgramTytul(), zla);
        return false;
    }
    QString haslo, user;
    const TekstWytrzyjNaKoncu wytrzyj(haslo);   // held masked once checked
    bool ro = false;
    if (!BaseCheck(path, haslo, ro, user, true, true, true, ask))
        return false;
    const QString name = bezRozszerzenia(PlikNazwa(path));
    // A new path is added to the combo and BazaLista in adjacent steps, with no return between
    // them; adding to one alone would shift the index used below. A known path gets no second
    // entry, only fresh values from this check.
    if (!cmbBaza.exists(path)) {
        cmbBaza.addEntry(name, path);
        BazaLista.push_back({name, path, haslo, ro, user});
        // Asked only about a file the handy list does not hold yet: the
        // combo was filled at start, the database wizard may have put the
        // file on the list since.
        if (!name.startsWith(QLatin1String("Replika")) && !RegBaseListed(path)
            && ask.pytanie(MessageBox::Question, ProgramTytul(),
                           QStringLiteral("Dodać bazę: %1 do podręcznej listy baz?").arg(name), true))
            RegBaseKeySave(name, path);
    } else if (BazaWpis *w = wpis(path)) {
        // The check just made decides how the database is used now.
        w->Haslo = haslo;
        w->TylkoOdczyt = ro;
        w->Uzytkownik = user;
    }
    wybierz(cmbBaza, path);
    if (!BazaPolaczona) {
        // The same position is read in both lists: index 2 in the combo stands for BazaLista[2].
        // The range test covers -1, when nothing is selected, and a combo longer than the list.
        const int index = cmbBaza.listIndex();
        if (index >= 0 && index < int(BazaLista.size()))
            BaseConnect(path, BazaLista[std::size_t(index)].Haslo.tekst(), BazaLista[std::size_t(index)].TylkoOdczyt, false);
    }
    OknoGlowneGet().menuBaseEnable(true);
    return true;
}

bool BaseOpen(WolCombo &cmbBaza)
{
    return BaseOpen(cmbBaza, RozmowaOkna());
}

void BaseComboReload(WolCombo &cmbBaza)
{
    const bool blocked = cmbBaza.blockClick();
    cmbBaza.setBlockClick(true);
    cmbBaza.clear();
    for (const BazaWpis &w : BazaLista) {
        // BaseListRead stores replicas with their extension and other databases without it, so
        // both forms occur: "Replika Firma.mdb" is shown as "Replika Firma", while "Firma" is
        // shown unchanged.
        const QString name = w.Nazwa.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)
            ? bezRozszerzenia(w.Nazwa) : w.Nazwa;
        cmbBaza.addEntry(name, w.Folder);
    }
    cmbBaza.setListIndex(-1);
    cmbBaza.setBlockClick(blocked);
}

bool ReplikaMenuEnable(WolCombo &cmbBaza)
{
    const QString text = cmbBaza.text();
    // The combo's text serves as the registry subkey, so an empty text must be excluded before
    // RegRead, or the key would end in a bare backslash. A name with "Replika" anywhere in it is
    // ruled out, because a replica is not offered replica commands of its own.
    const bool enabled = BazaPolaczona && !text.isEmpty() && !text.contains(QLatin1String("Replika"))
        && RegRead(kKluczBazy + QLatin1Char('\\') + text, QStringLiteral("Replika"), QString()) == QLatin1String("1");
    OknoGlowneGet().replikaMenuEnable(enabled);
    return enabled;
}

} // namespace core
