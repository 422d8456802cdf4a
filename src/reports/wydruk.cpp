/*
 * Turns a print request into a finished report and carries it to the dialog or into a PDF file.
 * ReportPrint checks the print right, has ZadaniePrzygotuj build the request and gives it away by
 * move. RaportUtworz later takes that request with one template key through query, row test,
 * design, style and formatting, in that order, because each step works on what the step before it
 * left. The dialog and formatting replacements, like the style record, are shared by the whole
 * process, so a change to them affects all later prints.
 */
#include "reports/wydruk.h"

#include "core/basepar.h"
#include "core/errorreport.h"
#include "core/foldery.h"
#include "core/kontekst.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "platform/db/database.h"
#include "platform/report/rowsource.h"
#include "platform/shell/shell.h"
#include "reports/formatowanie.h"
#include "reports/projekty.h"
#include "reports/rapPrint.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

namespace reports {

using platform::report::Report;

namespace {

// Returned by reference so that ReportPrintDialogSet can assign through it. As a local static it
// is built on first use, whatever the order in which other globals are initialised.
ReportPrintDialog &dialog()
{
    static ReportPrintDialog d;
    return d;
}

FormatSzablonu &format()
{
    static FormatSzablonu f;
    return f;
}

// The replacement is looked up again for each report, so an empty function set by RepFormatSet
// falls through to RepFormat at once. The caller gets a copy, which stays whole even if the
// replacement changes while it runs.
FormatSzablonu formatSzablonu()
{
    return format() ? format() : FormatSzablonu(&RepFormat);
}

QString tytulProgramu()
{
    const QString n = QGuiApplication::applicationName();
    return n.isEmpty() ? QStringLiteral("Pelikor") : n;
}

// "ZNK Pelikor - " and the program's web address (a setting).
QString pakiet()
{
    QString www = QStringLiteral("https://www.wolvar.example/pelikor");
    // If the read throws, www still holds the default address, so a failing setting costs a log
    // entry and not the printout.
    try {
        www = core::RegRead(core::ProgramKluczBiezacy(), QStringLiteral("Strona internetowa"), www);
    } catch (...) {
        core::ErrorLog(QStringLiteral("pakiet"));
    }
    return QStringLiteral("ZNK ") + tytulProgramu() + QStringLiteral(" - ") + www;
}

// The identifier of a template: its dbpar value, added empty on the first
// print unless the user may only view.
QString identyfikator(platform::db::Database &db, const QString &klucz)
{
    try {
        // A plain SELECT for the view-only user, since BaseParRead would add the missing key. A
        // failure here gives an empty identifier; one in BaseParRead below goes on to the caller.
        if (core::KontekstOkien().tylkoOdczyt())
            return db.scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = ?"), {klucz}).toString();
    } catch (...) {
        core::ErrorLog(QStringLiteral("identyfikator"));
        return {};
    }
    return core::BaseParRead(db, klucz, QString());
}

} // namespace

void RepFormatSet(FormatSzablonu f)
{
    format() = std::move(f);
}

void ReportPrintDialogSet(ReportPrintDialog d)
{
    dialog() = std::move(d);
}

void ZadanieUstawSzablony(ZadanieWydruku &z, const QString &opcja)
{
    // Cleared before the option is looked at: an unknown option leaves the request without
    // templates and parameters, while masSzab keeps its former kind.
    z.szablony.clear();
    z.parametry.wyczysc();
    if (opcja == QLatin1String("Dokument"))
        z.masSzab = z.masSzabDok;
    else if (opcja == QLatin1String("Raport"))
        z.masSzab = z.masSzabRap;
    else
        return;
    ListaSzablonow l = RepSzablonyLista(z.masSzab, z.caption);
    z.szablony = std::move(l.szablony);
    z.parametry = std::move(l.parametry);
}

ZadanieWydruku ZadaniePrzygotuj(const QString &masSzabDok, const QString &masSzabRap, const QString &caption,
                                const std::vector<QVariant> &parRap)
{
    ZadanieWydruku z;
    z.caption = caption;
    z.masSzabDok = masSzabDok;
    z.masSzabRap = masSzabRap;
    // Element 0 becomes print value 1. Values beyond the eighth are dropped, and places not filled
    // stay absent, which maPar reports as false.
    for (size_t i = 0; i < parRap.size() && i < 8; ++i)
        z.parRap[i] = parRap[i];
    ZadanieUstawSzablony(z, masSzabDok.isEmpty() ? QStringLiteral("Raport") : QStringLiteral("Dokument"));
    // The second button ("Szablony raportów") shows for a caption with
    // "Raport ", the third ("… z kartoteki") for any other.
    const bool raportowy = caption.contains(QLatin1String("Raport "));
    // The remembered option counts only if it fits the caption: "Raport" for "Raport - dokumenty
    // kasowe", "Kartoteka" for "Dokumenty kasowe". The test is case-sensitive and needs the blank
    // after "Raport".
    const QString opcja = core::RegReportKeyRead(caption, QStringLiteral("Opcja"));
    const bool przelacz = (opcja == QLatin1String("Raport") && raportowy)
                          || (opcja == QLatin1String("Kartoteka") && !raportowy);
    // With no report kind, or with it listed already, the templates loaded above stay and are not
    // loaded a second time.
    if (przelacz && !masSzabRap.isEmpty() && z.masSzab != masSzabRap)
        ZadanieUstawSzablony(z, QStringLiteral("Raport"));
    return z;
}

QString ZadanieSzablonDomyslny(const ZadanieWydruku &z)
{
    // A remembered template the list no longer holds chooses none: the
    // user chooses rather than print another template unasked.
    const QString zapamietany = core::RegReportKeyRead(z.caption, QStringLiteral("Szablon"));
    if (!zapamietany.isEmpty())
        return z.szablon(zapamietany) ? zapamietany : QString();
    return z.szablony.empty() ? QString() : z.szablony.front().klucz;
}

RaportWynik RaportUtworz(platform::db::Database &db, const ZadanieWydruku &z, const QString &klucz,
                         const OpcjeRaportu &opcje)
{
    // The report pointer stays null until the last step, so callers recognise each early return by
    // it and find the reason in komunikat.
    RaportWynik w;
    w.tytul = tytulProgramu();
    const auto krok = [&opcje](int ile) {
        if (opcje.postep)
            opcje.postep(ile);
    };
    krok(1);
    // The style of the database being printed from: read on the first print
    // and again after another database was opened.
    static QString stylBazy;
    RapStylRekord &styl = RapStyl();
    // An empty RapStandard marks a record not read yet. The record is reset to its defaults first,
    // because RepStyleRead leaves a field alone when its value does not convert, and the previous
    // database's setting would otherwise remain.
    if (styl.RapStandard.isEmpty() || stylBazy != db.path()) {
        styl = RapStylRekord{};
        RepStyleRead(db, styl);
        stylBazy = db.path();
    }
    krok(5);

    const ZapytanieRaportu q = RepSqlGet(db, z, klucz, opcje.listy);
    // Tested before the empty SQL: a refusal comes with empty SQL too, and the user would
    // otherwise see the message about a missing command instead of what to correct.
    if (!q.odmowa.isEmpty()) {
        w.komunikat = q.odmowa;
        w.ikona = core::MessageBox::Warning;
        return w;
    }
    if (q.sql.isEmpty()) {
        w.komunikat = kBrakSql + klucz;
        return w;
    }
    krok(10);
    {
        // Only the first row is fetched, to learn whether there is anything to print. The block
        // closes this cursor before the report gets its own row source from the same SQL and
        // values.
        platform::db::Cursor c = db.cursor(q.sql, q.wartosci);
        if (!c.next()) {
            w.komunikat = kBrakDanych;
            w.tytul = kBrakDanychTytul;
            return w;
        }
    }
    krok(20);
    // Read after the row test, so a print that finds no data adds no identifier to dbpar.
    const QString ident = identyfikator(db, klucz);
    krok(30);
    std::optional<platform::report::ReportDesign> projekt = RepDesignerGet(klucz);
    if (!projekt) {
        w.komunikat = kBrakProjektu;
        w.ikona = core::MessageBox::Warning;
        return w;
    }
    krok(50);
    auto raport = std::make_unique<Report>(std::move(*projekt));
    krok(55);
    raport->setRows(platform::report::queryRows(db, q.sql, q.wartosci));
    krok(60);

    // The request's own list comes first, then the catalogue, for a key the request does not list.
    // With neither, the description is empty and the paper "A4".
    const SzablonRaportu *s = z.szablon(klucz);
    const std::optional<SzablonRaportu> zKatalogu = SzablonKlucza(klucz);
    UstawieniaStylu u;
    u.naglowek = q.naglowek;
    u.filtr = q.opis;
    u.opis = s ? s->opis : (zKatalogu ? zKatalogu->opis : QString());
    u.papier = s ? s->papier : (zKatalogu ? zKatalogu->papier : QStringLiteral("A4"));
    u.identyfikator = ident;
    u.bezLogo = opcje.bezLogo;
    u.drukarka = opcje.drukarka;
    // Without a logo LogoFirmy is not called at all, so it cannot report a logo that the printout
    // would not show anyway.
    u.logo = u.bezLogo ? QImage() : LogoFirmy(db, true);
    u.pakiet = pakiet();
    RepSetStyle(*raport, styl, u);
    krok(80);
    QString komunikat;
    // Runs after the style, so its changes to the report's objects are not overwritten by the
    // style. On false the report is destroyed with this scope and the result carries only the
    // message.
    if (!formatSzablonu()(db, z, klucz, opcje.opcja, *raport, komunikat)) {
        w.komunikat = komunikat;
        w.ikona = core::MessageBox::Warning;
        return w;
    }
    krok(100);
    w.papier = u.papier;
    w.raport = std::move(raport);
    return w;
}

bool RaportDoPdf(platform::db::Database &db, const ZadanieWydruku &z, const QString &klucz, const QString &plik,
                 const OpcjeRaportu &opcje)
{
    try {
        OpcjeRaportu o = opcje;
        // Only an empty option becomes "Export"; a caller's own choice reaches the formatting step
        // unchanged.
        if (o.opcja.isEmpty())
            o.opcja = QStringLiteral("Export");
        RaportWynik w = RaportUtworz(db, z, klucz, o);
        if (!w.raport) {
            // An empty message means the user chose to stop, so false is returned without a
            // window.
            if (!w.komunikat.isEmpty())
                core::Komunikat(nullptr, w.ikona, w.tytul, w.komunikat);
            return false;
        }
        w.raport->paginate();
        QString blad;
        if (!w.raport->writePdf(plik, 0, -1, &blad)) {
            core::Komunikat(nullptr, core::MessageBox::Warning, core::ProgramTytul(), blad);
            return false;
        }
        return true;
    } catch (...) {
        core::ErrorReport(QStringLiteral("RepPrint:Export"));
        return false;
    }
}

QString ReportNazwaPdf(const ZadanieWydruku &z)
{
    const auto tekst = [&z](int n) { return z.par(n).toString().trimmed(); };
    QString nazwa;
    // Applies only while the document kind is listed. A request switched to its report kind is
    // named by its caption.
    if (!z.masSzabDok.isEmpty() && z.masSzab == z.masSzabDok) {
        // The document's number among the print values of its kind.
        const QString &k = z.masSzabDok;
        // The number decides: values "KP" and "12/2026" give "KP 12-2026.pdf", but without a
        // number the caption is used, even if the type is known.
        if (k == QLatin1String("DOKKP") && !tekst(3).isEmpty())
            nazwa = (tekst(2) + QLatin1Char(' ') + tekst(3)).trimmed();
        else if (k == QLatin1String("DOKRK") && !tekst(2).isEmpty())
            nazwa = QStringLiteral("Raport kasowy ") + tekst(2);
        else if (k == QLatin1String("DOKWB") && !tekst(2).isEmpty())
            nazwa = QStringLiteral("Wyciąg bankowy ") + tekst(2);
        else if (k == QLatin1String("DOKWE") && !tekst(3).isEmpty())
            nazwa = tekst(3);
        else if (k.startsWith(QLatin1String("BAPB")) && !tekst(2).isEmpty())
            nazwa = QStringLiteral("Przelew ") + tekst(2);
    }
    if (nazwa.isEmpty()) {
        nazwa = z.caption.trimmed();
        // The first match ends the loop, so longer openings stand before "Wydruk ". Otherwise
        // "Wydruk dokumentu KP 12/2026" would become "Dokumentu KP 12-2026.pdf".
        for (const QLatin1String wstep : {QLatin1String("Wydruk - "), QLatin1String("Drukuj - "),
                                          QLatin1String("Wydruk dokumentu "), QLatin1String("Wydruk ")})
            if (nazwa.startsWith(wstep)) {
                nazwa = nazwa.mid(wstep.size()).trimmed();
                break;
            }
        if (!nazwa.isEmpty())
            nazwa[0] = nazwa[0].toUpper();
    }
    for (const QChar zly : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        nazwa.replace(zly, QLatin1Char('-'));
    nazwa = nazwa.trimmed();
    // A name starting with a dot would be a hidden file on Unix systems, so it is replaced like an
    // empty one.
    if (nazwa.isEmpty() || nazwa.startsWith(QLatin1Char('.')))
        nazwa = QStringLiteral("Wydruk");
    return nazwa + QStringLiteral(".pdf");
}

void ReportPrint(QWidget *owner, const QString &masSzabDok, const QString &masSzabRap, const QString &caption,
                 const std::vector<QVariant> &parRap, bool noShow)
{
    try {
        if (!core::UserCanPrint()) {
            core::Komunikat(owner, core::MessageBox::Information, tytulProgramu(), kBrakUprawnien);
            return;
        }
        ZadanieWydruku z = ZadaniePrzygotuj(masSzabDok, masSzabRap, caption, parRap);
        // The request is moved away here, so this branch must return and not go on to the dialog
        // below.
        if (dialog()) {
            dialog()(owner, std::move(z), noShow);
            return;
        }
        rapPrint::Otworz(owner, std::move(z), noShow);
    } catch (...) {
        core::ErrorReport(QStringLiteral("ReportPrint"));
    }
}

} // namespace reports
