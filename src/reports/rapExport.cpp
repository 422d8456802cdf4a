/*
 * Lets the user choose a format, file, recipient and format-dependent parameters for a report,
 * then has it exported and, if asked, mailed. On OK the dialog checks the path, hides itself, puts
 * the choices into the program's shared export options and calls the callback it was constructed
 * with. Success stores the choices for the next export and accepts the dialog; failure brings it
 * back. Pokaz() is the way to run it, because it repeats exec() after a failure, and m_wPetli and
 * m_znowu carry that request from the OK handler to its loop.
 */
#include "reports/rapExport.h"

#include "core/basepar.h"
#include "core/errorreport.h"
#include "core/folderstartowy.h"
#include "core/foldery.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "forms_common/list/pasma.h"
#include "platform/controls/wolclick.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/wolnumber.h"
#include "platform/db/database.h"
#include "platform/mail/mail.h"
#include "reports/drukarka.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

const QString kSekcja = QStringLiteral("Eksport");

// Folder and file name of a path ("C:\a\b.pdf" and "/a/b.pdf" alike).
void podziel(const QString &sciezka, QString &folder, QString &plik)
{
    // Takes whichever separator comes last, so mixed paths work too. Without a separator the
    // folder is empty and the whole text is the file name; a path ending in a separator gives an
    // empty file name, which cmdOK_Click() refuses.
    const qsizetype i = std::max(sciezka.lastIndexOf(QLatin1Char('/')), sciezka.lastIndexOf(QLatin1Char('\\')));
    folder = i < 0 ? QString() : sciezka.left(i);
    plik = sciezka.mid(i + 1);
}

// A name not taken yet in the folder of `sciezka`: the path itself, else
// " (2)", " (3)", … before its suffix.
QString wolnaNazwa(const QString &sciezka)
{
    const QFileInfo fi(sciezka);
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is asked
    // as well; otherwise the name of a broken link would count as free.
    if (!fi.exists() && !fi.isSymLink())
        return sciezka;
    // Only the last suffix is split off, so a taken "raport.v1.pdf" becomes "raport.v1 (2).pdf". A
    // name without a suffix gets the number at its end and no dot.
    const QString rozszerzenie = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    for (int n = 2;; ++n) {
        const QString kandydat =
            fi.dir().filePath(QStringLiteral("%1 (%2)%3").arg(fi.completeBaseName()).arg(n).arg(rozszerzenie));
        const QFileInfo k(kandydat);
        if (!k.exists() && !k.isSymLink())
            return kandydat;
    }
}

} // namespace

// ---- the export parameters ---------------------------------------------------------

rapExppar::rapExppar(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("rapExppar"));
    setWindowTitle(QStringLiteral("Parametry"));
    auto *glowny = new QVBoxLayout(this);
    // A fixed frame as large as the contents: no resizing handle under it.
    glowny->setSizeConstraint(QLayout::SetFixedSize);
    tabParam = new QTabWidget(this);
    glowny->addWidget(tabParam);

    auto *strony = new QWidget;
    auto *sl = new QVBoxLayout(strony);
    auto *zakres = new QGroupBox(QStringLiteral("Zakres stron"), strony);
    auto *zl = new QGridLayout(zakres);
    obWszystkie = new QRadioButton(QStringLiteral("Wszystkie"), zakres);
    obZakres = new QRadioButton(QStringLiteral("Zakres"), zakres);
    obWszystkie->setChecked(true);
    auto strona = [&](const QString &) {
        auto *s = new QSpinBox(zakres);
        s->setRange(1, 99999);
        s->setValue(1);
        // Starts disabled to match the initial choice of all pages; the connection at the end of
        // the constructor enables both fields when "Zakres" is chosen.
        s->setEnabled(false);
        return s;
    };
    txtOdStrony = strona(QStringLiteral("od"));
    txtDostrony = strona(QStringLiteral("do"));
    zl->addWidget(obWszystkie, 0, 0, 1, 4);
    zl->addWidget(obZakres, 1, 0);
    zl->addWidget(new QLabel(QStringLiteral("od"), zakres), 1, 1);
    zl->addWidget(txtOdStrony, 1, 2);
    zl->addWidget(new QLabel(QStringLiteral("do"), zakres), 1, 3);
    zl->addWidget(txtDostrony, 1, 4);
    sl->addWidget(zakres);
    sl->addStretch(1);
    // UstawOkno() addresses the tabs by index, so the order of the addTab() calls must stay the
    // same as its enum: Strony 0, Format 1, Excel 2, Html 3.
    tabParam->addTab(strony, QStringLiteral("Strony"));

    auto *format = new QWidget;
    auto *fl = new QFormLayout(format);
    txtSeparator = new QLineEdit(QStringLiteral(","), format);
    txtSeparator->setMaxLength(5);
    txtDelimiter = new QLineEdit(QStringLiteral("\""), format);
    txtDelimiter->setMaxLength(1);
    fl->addRow(QStringLiteral("Separator danych"), txtSeparator);
    fl->addRow(QStringLiteral("Ogranicznik tekstu"), txtDelimiter);
    cbFormatLiczbe = new QCheckBox(QStringLiteral("Formatuj liczby jak w raporcie"), format);
    cbFormatDate = new QCheckBox(QStringLiteral("Formatuj daty jak w raporcie"), format);
    fl->addRow(cbFormatLiczbe);
    fl->addRow(cbFormatDate);
    tabParam->addTab(format, QStringLiteral("Format"));

    auto *excel = new QWidget;
    auto *el = new QVBoxLayout(excel);
    cbNaglowki = new QCheckBox(QStringLiteral("Nagłówki kolumn"), excel);
    cbFunkcje = new QCheckBox(QStringLiteral("Użyj funkcji arkusza dla obliczania sum częściowych"), excel);
    el->addWidget(cbNaglowki);
    el->addWidget(cbFunkcje);
    // Radio buttons with the same parent exclude each other, so the width pair and the row pair
    // each need a group box of their own; directly on the tab, the four would form one group.
    auto *szer = new QGroupBox(QStringLiteral("Szerokość kolumn"), excel);
    auto *szl = new QHBoxLayout(szer);
    obSzerRaport = new QRadioButton(QStringLiteral("Jak w raporcie"), szer);
    obSzerStala = new QRadioButton(QStringLiteral("Stała"), szer);
    obSzerRaport->setChecked(true);
    txtSzerKolumn = new platform::controls::WolNumber(szer);
    txtSzerKolumn->setDecimals(2);
    txtSzerKolumn->setValue(10);
    txtSzerKolumn->setEnabled(false);
    szl->addWidget(obSzerRaport);
    szl->addWidget(obSzerStala);
    szl->addWidget(txtSzerKolumn);
    el->addWidget(szer);
    auto *wiersz = new QGroupBox(QStringLiteral("Format wiersza"), excel);
    auto *wl = new QVBoxLayout(wiersz);
    obWierszRaport = new QRadioButton(QStringLiteral("Jak w raporcie"), wiersz);
    obWierszTabular = new QRadioButton(QStringLiteral("Tabularyczny (wszystkie kolumny w jednym wierszu)"), wiersz);
    obWierszTabular->setChecked(true);
    wl->addWidget(obWierszRaport);
    wl->addWidget(obWierszTabular);
    el->addWidget(wiersz);
    el->addStretch(1);
    tabParam->addTab(excel, QStringLiteral("Excel"));

    auto *html = new QWidget;
    auto *hl = new QVBoxLayout(html);
    cbHLMLStrony = new QCheckBox(QStringLiteral("Podziel tekst na strony"), html);
    cbHTMLNawigator = new QCheckBox(QStringLiteral("Na końcu strony dodaj nawigator stron"), html);
    hl->addWidget(cbHLMLStrony);
    hl->addWidget(cbHTMLNawigator);
    hl->addStretch(1);
    tabParam->addTab(html, QStringLiteral("HTML"));

    // The button pointers are passed by address and used in the connections below, so this call
    // has to come before them.
    glowny->addLayout(forms_common::przyciskiOkna(this,
                                                  {{"cmdOK", QStringLiteral("OK"), &cmdOK},
                                                   {"cmdAnuluj", QStringLiteral("Anuluj"), &cmdAnuluj}},
                                                  {.enterNaPrzycisku = true}));

    connect(obZakres, &QRadioButton::toggled, this, [this](bool on) {
        txtOdStrony->setEnabled(on);
        txtDostrony->setEnabled(on);
    });
    connect(obSzerStala, &QRadioButton::toggled, txtSzerKolumn, &QWidget::setEnabled);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
}

// Shows only the tabs that matter for the format and opens one of them. Call it before each
// showing, as the format may have changed since the last one. A format without a case leaves the
// tabs as they were.
void rapExppar::UstawOkno(int format)
{
    enum { Strony, Format, Excel, Html };
    std::vector<int> widoczne;
    int wybrana = -1;
    switch (format) {
    case kFmtDif: case kFmtCsv: case kFmtTsv: case kFmtTekst: case kFmtTtx:
        widoczne = {Format};
        wybrana = Format;
        break;
    case kFmtPdf: case kFmtRtf:
        widoczne = {Strony};
        wybrana = Strony;
        break;
    case kFmtExcel5: case kFmtExcel7: case kFmtExcel8:
        widoczne = {Excel};
        wybrana = Excel;
        break;
    case kFmtHtml32: case kFmtHtml32Ext: case kFmtDhtml:
        widoczne = {Strony, Html};
        wybrana = Strony;
        break;
    default: return;
    }
    // The tabs are hidden, not removed, so the indexes stay fixed and the values on hidden tabs
    // survive a change of format.
    for (int i = 0; i < tabParam->count(); ++i)
        tabParam->setTabVisible(i, std::find(widoczne.begin(), widoczne.end(), i) != widoczne.end());
    tabParam->setCurrentIndex(wybrana);
}

// Reads all four tabs, including hidden ones, so the result may hold settings that do not concern
// the chosen format.
ParametryEksportu rapExppar::wartosci() const
{
    ParametryEksportu p;
    p.wszystkieStrony = obWszystkie->isChecked();
    p.odStrony = txtOdStrony->value();
    p.doStrony = txtDostrony->value();
    p.separator = txtSeparator->text();
    p.ogranicznik = txtDelimiter->text();
    p.liczbyJakWRaporcie = cbFormatLiczbe->isChecked();
    p.datyJakWRaporcie = cbFormatDate->isChecked();
    p.naglowki = cbNaglowki->isChecked();
    p.funkcje = cbFunkcje->isChecked();
    p.stalaSzerokosc = obSzerStala->isChecked();
    const std::optional<platform::Money> m = txtSzerKolumn->money();
    // The raw amount counts ten-thousandths, so a width of 12.5 is stored as 125000 and divided
    // back to 12.5. An empty field gives 0.
    p.szerokosc = m ? double(m->raw()) / 10000.0 : 0;
    p.tabularny = obWierszTabular->isChecked();
    p.htmlStrony = cbHLMLStrony->isChecked();
    p.htmlNawigator = cbHTMLNawigator->isChecked();
    return p;
}

// ---- the export dialog ---------------------------------------------------------------

rapExport::rapExport(platform::db::Database &db, Eksportuj eksportuj, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_db(db),
      m_eksportuj(std::move(eksportuj))
{
    core::Klepsydra busy;
    setObjectName(QStringLiteral("rapExport"));
    setWindowTitle(QStringLiteral("Zapisz, wyślij raport"));
    auto *glowny = new QVBoxLayout(this);
    // A fixed frame as large as the contents: no resizing handle under it.
    glowny->setSizeConstraint(QLayout::SetFixedSize);
    auto *zapisz = new QGroupBox(QStringLiteral("Zapisz raport"), this);
    auto *zl = new QGridLayout(zapisz);
    cmbFormat = new platform::controls::WolCombo(zapisz);
    cmbFormat->setObjectName(QStringLiteral("cmbFormat"));
    auto *lf = new QLabel(QStringLiteral("&Forma pliku:"), zapisz);
    lf->setBuddy(cmbFormat);
    zl->addWidget(lf, 0, 0);
    zl->addWidget(cmbFormat, 0, 1);
    cmdParametry = new QPushButton(QStringLiteral("&Parametry"), zapisz);
    zl->addWidget(cmdParametry, 0, 2);
    txtPlik = new platform::controls::WolClick(zapisz);
    txtPlik->setObjectName(QStringLiteral("txtPlik"));
    txtPlik->setButtonText(QStringLiteral("Przeglądaj..."));
    txtPlik->setTextEditable(true);
    txtPlik->setMinimumWidth(420);
    auto *ln = new QLabel(QStringLiteral("&Nazwa pliku:"), zapisz);
    ln->setBuddy(txtPlik->lineEdit());
    zl->addWidget(ln, 1, 0);
    zl->addWidget(txtPlik, 1, 1, 1, 2);
    cbBezLogo = new QCheckBox(QStringLiteral("Nie załączaj logo firmy"), zapisz);
    zl->addWidget(cbBezLogo, 2, 1, 1, 2);
    glowny->addWidget(zapisz);
    auto *mail = new QGroupBox(this);
    auto *ml = new QGridLayout(mail);
    cbMail = new QCheckBox(QStringLiteral("Wyślij pocztą jako &załącznik wiadomości"), mail);
    ml->addWidget(cbMail, 0, 0, 1, 2);
    cmbAdresat = new platform::controls::WolCombo(mail);
    cmbAdresat->setObjectName(QStringLiteral("cmbAdresat"));
    cmbAdresat->setAllowNull(true);
    cmbAdresat->setNullText(QStringLiteral("(brak) - wybór z książki adresowej"));
    cmbAdresat->setSlownik(QStringLiteral("SWPKO"));
    ml->addWidget(new QLabel(QStringLiteral("Adresat:"), mail), 1, 0);
    ml->addWidget(cmbAdresat, 1, 1);
    glowny->addWidget(mail);
    glowny->addLayout(forms_common::przyciskiOkna(this,
                                                  {{"cmdOK", QStringLiteral("OK"), &cmdOK},
                                                   {"cmdAnuluj", QStringLiteral("Anuluj"), &cmdAnuluj}},
                                                  {.enterNaPrzycisku = true}));

    // The folder of an export: the remembered one, the report folder, else
    // the user's documents (never a folder other users can read); a mail's
    // attachment goes to the program's mail folder instead.
    m_folderEksportu = core::RegReportKeyRead(kSekcja, QStringLiteral("Folder"));
    if (m_folderEksportu.isEmpty())
        m_folderEksportu = core::FolderRaport;
    if (m_folderEksportu.isEmpty())
        m_folderEksportu = FolderDomyslny(false);
    // The mail setting is read here as well as for the check box below, because the first path
    // shown must already lie in the folder that belongs to it.
    const QString folder = core::RegReportKeyRead(kSekcja, QStringLiteral("Mail")) == QLatin1String("1")
        ? FolderDomyslny(true)
        : m_folderEksportu;
    // The base name: a parameter of the user in the database (created with
    // "Raport" where the database may be written and the user may change it).
    const QString par = QStringLiteral("rap") + core::UzytkownikId + QStringLiteral("ExpPlik");
    // With a read-only database the name is just looked up, since BaseParRead() may create the
    // parameter. An error is logged and does not stop the dialog: like a missing or empty value,
    // it leads to the name "Raport".
    try {
        if (core::KontekstOkien().tylkoOdczyt())
            m_bazowa = m_db.scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = ?"), {par}).toString();
        else
            m_bazowa = core::BaseParRead(m_db, par, QStringLiteral("Raport"));
    } catch (...) {
        core::ErrorLog(QStringLiteral("Eksport:Nazwa"));
    }
    if (m_bazowa.isEmpty())
        m_bazowa = QStringLiteral("Raport");
    // A slash in the name would be taken for a folder level, so "A/B" becomes "A-B". The same name
    // later serves as the subject of the mail.
    m_bazowa.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    txtPlik->setText(QDir(folder).filePath(m_bazowa + QStringLiteral(".pdf")));

    // Clicks are blocked and the handler is not yet connected while the list fills, so adding
    // entries cannot change the path or the parameters button.
    cmbFormat->setBlockClick(true);
    for (const OpisFormatu &f : FormatyEksportu())
        cmbFormat->addEntry(f.lista, f.numer);
    cmbFormat->setBlockClick(false);
    connect(cmbFormat, &platform::controls::WolCombo::clicked, this, &rapExport::formatWybrany);
    bool ok = false;
    int zapamietany = core::RegReportKeyRead(kSekcja, QStringLiteral("Format")).toInt(&ok);
    // A missing setting fails the conversion to a number, and a stored number may match no known
    // format; both fall back to PDF.
    if (!ok || !FormatEksportuNr(zapamietany))
        zapamietany = kFmtPdf;
    cmbFormat->setValue(zapamietany);
    cbMail->setChecked(core::RegReportKeyRead(kSekcja, QStringLiteral("Mail")) == QLatin1String("1"));
    cbBezLogo->setChecked(core::RegReportKeyRead(kSekcja, QStringLiteral("Logo")) == QLatin1String("1"));
    try {
        cmbAdresat->setDatabase(&m_db);
        // Offers the addresses from both tables and leaves out rows without one. The first column
        // is the value handed to the mail, the second the text shown. UNION drops a row only when
        // address and text are both the same, and ORDER BY 2 sorts by the shown text.
        cmbAdresat->setSource(QStringLiteral(
            "SELECT Email, Nazwisko || ' ' || Imie || ' [' || Email || ']' AS Tekst FROM swpko "
            "WHERE ifnull(Email, '') <> '' "
            "UNION SELECT Email, substr(Nazwa, 1, 30) || ' [' || Email || ']' AS Tekst FROM swkon "
            "WHERE ifnull(Email, '') <> '' ORDER BY 2"));
        cmbAdresat->requery();
    } catch (...) {
        // Without the address list the export still works, so the error is only logged.
        core::ErrorLog(QStringLiteral("Eksport:Adresat"));
    }

    // Connected after the box has been restored: the path already lies in the right folder, so
    // pocztaZmieniona() has to react only to later changes.
    connect(cbMail, &QCheckBox::toggled, this, &rapExport::pocztaZmieniona);
    connect(cmdParametry, &QPushButton::clicked, this, &rapExport::cmdParametry_Click);
    connect(txtPlik, &platform::controls::WolClick::buttonClicked, this, &rapExport::przegladaj);
    connect(cmdOK, &QPushButton::clicked, this, &rapExport::cmdOK_Click);
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
}

rapExport::~rapExport() = default;

QString rapExport::FolderDomyslny(bool poczta)
{
    if (poczta)
        return QDir::toNativeSeparators(core::FolderPoczty());
    return QDir::toNativeSeparators(core::FolderStartowy(core::RodzajFolderu::Dokumenty));
}

void rapExport::pocztaZmieniona(bool poczta)
{
    QString folder, plik;
    podziel(txtPlik->text().trimmed(), folder, plik);
    // The default folder of the state just left: the export folder when mail is switched on, the
    // mail folder when it is switched off.
    const QString poprzedni = poczta ? m_folderEksportu : FolderDomyslny(true);
    // The path moves only if it still lies in that default folder, so a folder the user picked by
    // hand stays. Both sides are normalised first, because the text may hold either separator. The
    // file name is kept.
    if (QDir::cleanPath(QDir::fromNativeSeparators(folder)) == QDir::cleanPath(QDir::fromNativeSeparators(poprzedni)))
        txtPlik->setText(QDir::toNativeSeparators(QDir(poczta ? FolderDomyslny(true) : m_folderEksportu).filePath(plik)));
}

int rapExport::format() const
{
    return cmbFormat->value().toInt();
}

void rapExport::ustawFormat(int numer)
{
    cmbFormat->setValue(numer);
}

void rapExport::formatWybrany()
{
    const OpisFormatu *f = FormatEksportuNr(format());
    if (!f)
        return;
    cmdParametry->setEnabled(f->parametry);
    const QString sciezka = txtPlik->text();
    QString folder, plik;
    podziel(sciezka, folder, plik);
    // The dot is looked for in the file name alone, so one in a folder name does not count. A name
    // without a dot, such as "Raport", is left as typed; "Raport.pdf" gets the suffix of the new
    // format.
    if (plik.isEmpty() || !plik.contains(QLatin1Char('.')))
        return;
    txtPlik->setText(ZmienRozszerzenie(sciezka, f->rozszerzenie()));
}

void rapExport::przegladaj()
{
    try {
        const OpisFormatu *f = FormatEksportuNr(format());
        const QString filtr = f ? f->filtr : QString();
        core::Rozmowa nadOknem(this);
        const QString wybrany = core::RozmowaKontekstu(nadOknem).plikWybierz(
            QStringLiteral("Zapisz raport jako..."), txtPlik->text(), true, {filtr, core::RodzajFolderu::Dokumenty});
        // An empty result means that nothing was chosen, and the path stays.
        if (!wybrany.isEmpty())
            txtPlik->setText(QDir::toNativeSeparators(wybrany));
    } catch (...) {
        core::ErrorReport(QStringLiteral("Eksport:Plik"));
    }
}

void rapExport::cmdParametry_Click()
{
    core::Klepsydra busy;
    const bool nowy = !m_parametry;
    // Created at the first click and then kept, so values accepted earlier show again. The dialog
    // is both a child of this window and held by m_parametry; the member is destroyed before the
    // base class deletes its children, which keeps it from being deleted twice.
    if (nowy)
        m_parametry = std::make_unique<rapExppar>(this);
    m_parametry->UstawOkno(format());
    // Ends the wait cursor before exec(), which would otherwise keep it on screen for as long as
    // the parameters are open.
    busy.zwolnij();
    // "OK" keeps the values for this export dialog; "Anuluj" forgets them.
    if (m_parametry->exec() != QDialog::Accepted)
        m_parametry.reset();
}

// Preselects the recipient for a record of swkon: its own address first, else the first non-blank
// one among the swpko rows with the same indkon. Other values of opcja and ids below 1 change
// nothing.
void rapExport::ExpUstawEmail(const QString &opcja, int id)
{
    if (opcja != QLatin1String("swkon") || id <= 0)
        return;
    try {
        QString adres = m_db.scalar(QStringLiteral("SELECT Email FROM swkon WHERE indkon = ?"), {id}).toString();
        if (adres.trimmed().isEmpty()) {
            // The query sets no order, so with several addresses it is up to the database which
            // one is found first.
            platform::db::Cursor c = m_db.cursor(QStringLiteral("SELECT Email FROM swpko WHERE indkon = ?"), {id});
            while (c.next() && adres.trimmed().isEmpty())
                adres = c.value(0).toString();
        }
        if (!adres.trimmed().isEmpty())
            cmbAdresat->setValue(adres);
    } catch (...) {
        // The address is only a suggestion the user can replace, so a failure is logged without a
        // message.
        core::ErrorLog(QStringLiteral("ExpUstawEmail"));
    }
}

void rapExport::cmdOK_Click()
{
    QString sciezka = txtPlik->text().trimmed();
    QString folder, plik;
    podziel(sciezka, folder, plik);
    // Checks the text after trimming, so spaces alone count as no name. The dialog stays open with
    // the cursor in the field.
    if (plik.isEmpty()) {
        core::Komunikat(this, core::MessageBox::Warning, windowTitle(), QStringLiteral("Wprowadź nazwę pliku."));
        txtPlik->lineEdit()->setFocus();
        return;
    }
    // An attachment in the program's mail folder never replaces an earlier
    // one (the mail program may not have read it yet): it takes a free name.
    // The folder is made, for the user alone, by the first attachment.
    const bool zalacznik = cbMail->isChecked()
        && QDir::cleanPath(QDir::fromNativeSeparators(folder)) == QDir::cleanPath(FolderDomyslny(true));
    if (zalacznik) {
        QString blad;
        // Has to succeed before a free name is looked for in the folder; on failure blad holds the
        // text shown to the user.
        if (!core::FolderPrywatny(QDir::fromNativeSeparators(folder), &blad)) {
            core::Komunikat(this, core::MessageBox::Warning, windowTitle(), blad);
            return;
        }
    } else if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        // Reached only for a folder that was typed and does not exist. A bare file name has an
        // empty folder part and skips this question.
        core::Rozmowa nadOknem(this);
        if (!core::RozmowaKontekstu(nadOknem).pytanie(
                core::MessageBox::Question, windowTitle(),
                QStringLiteral("Folder: ") + folder + QStringLiteral(" nie istnieje. Utworzyć nowy folder?"), true))
            return;
        // mkpath() also creates missing parent folders.
        if (!QDir().mkpath(folder)) {
            core::Komunikat(this, core::MessageBox::Warning, windowTitle(), QStringLiteral("Błąd tworzenia folderu: ") + folder);
            return;
        }
    }
    if (zalacznik)
        sciezka = wolnaNazwa(sciezka);
    {
        core::Rozmowa nadOknem(this);
        // Settles the question of an existing file while the dialog is still visible; a refusal
        // returns to it with nothing changed. An attachment has already been given a free name by
        // now.
        if (!PlikZastapic(core::RozmowaKontekstu(nadOknem), windowTitle(), sciezka))
            return;
    }
    // Out of sight while the report is made, exported and mailed. Hiding
    // ends the loop Pokaz() runs the dialog in; after a failure Pokaz()
    // shows it again in a loop of its own. (Shown again here, it would be
    // a modal window outside any loop, which leaves every other window
    // blocked once it is gone.)
    hide();
    // Lets the hiding take effect on screen before the export keeps the program busy.
    QApplication::processEvents();
    // Brings the dialog back after a failure. Inside Pokaz() it only leaves a request, since
    // m_wPetli stays true until exec() has returned, and that happens after this handler ends.
    // Outside Pokaz() no loop would act on the request, so the dialog is shown directly.
    const auto znowu = [this] {
        if (m_wPetli)
            m_znowu = true;
        else
            show();
    };
    try {
        EksportOpcje &o = EksportOpcjeProgramu();
        const ParametryEksportu p = m_parametry ? m_parametry->wartosci() : ParametryEksportu{};
        // The null pointer tells an export whose parameters were never accepted, or were
        // cancelled, from one with chosen values. The options are shared by the program and must
        // be filled before the callback, which is passed nothing but the logo choice.
        ExpOptionsFromParams(o, format(), m_parametry ? &p : nullptr, sciezka);
        o.DestinationType = 1;
        o.DiskFileName = sciezka;
        // A missing callback counts as a failure, just like one that returns false: nothing is
        // mailed or remembered, and the dialog comes back.
        if (!m_eksportuj || !m_eksportuj(cbBezLogo->isChecked())) {
            znowu();
            return;
        }
        // Mails the path actually written, which may carry a number the user did not type.
        if (cbMail->isChecked())
            WyslijZalacznik(this, cmbAdresat->value().toString(), m_bazowa, sciezka);
        // The choices are stored only after a successful export, so a failed attempt does not
        // alter what the next dialog offers. An empty folder may be stored too; the constructor
        // then falls back to the report folder.
        core::RepReportKeySave(kSekcja, QStringLiteral("Format"), QString::number(format()));
        // The private mail folder is no folder to offer for the next export:
        // the export folder remembered before stays.
        if (QDir::cleanPath(QDir::fromNativeSeparators(folder)) != QDir::cleanPath(FolderDomyslny(true)))
            core::RepReportKeySave(kSekcja, QStringLiteral("Folder"), folder);
        core::RepReportKeySave(kSekcja, QStringLiteral("Mail"), cbMail->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        core::RepReportKeySave(kSekcja, QStringLiteral("Logo"), cbBezLogo->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        // hide() has already told the loop to end, but exec() reads the result only after this
        // handler returns, so accepting here still makes Pokaz() return Accepted.
        accept();
    } catch (...) {
        // The error is reported here so that no exception leaves the handler and passes through
        // the event loop.
        core::ErrorReport(QStringLiteral("Eksport:OK"));
        znowu();
    }
}

// Runs the dialog until it is accepted or cancelled and returns the result of the last round. An
// export that fails and is then cancelled therefore gives Rejected.
int rapExport::Pokaz()
{
    int wynik = QDialog::Rejected;
    do {
        // Cleared before each round; otherwise a request from an earlier failure would reopen the
        // dialog after "Anuluj".
        m_znowu = false;
        m_wPetli = true;
        wynik = exec();
        m_wPetli = false;
    } while (m_znowu);
    return wynik;
}

// Hands the saved file to the mail program as an attachment. okno must not be null, since its
// title is read at once; an empty recipient is passed on as it is.
void WyslijZalacznik(QWidget *okno, const QString &adresat, const QString &temat, const QString &plik)
{
    platform::mail::Message m;
    m.to = adresat.trimmed();
    m.subject = temat;
    m.body = QStringLiteral("Poczta z załącznikiem");
    // The one file as it is: a ";" in its path is part of the name.
    m.attachments = {plik};
    // The answer may come after the export dialog is gone, so the callback holds a QPointer, which
    // turns null with the window, and its own copies of title and path.
    platform::mail::compose(m, platform::mail::routeForSetting(core::BezMapi), QStringLiteral("body"),
                            [nad = QPointer<QWidget>(okno), tytul = okno->windowTitle(), plik](const QString &odmowa) {
                                // An empty refusal is reported as having no mail program. The
                                // message also names the file, because the export itself succeeded
                                // and the user can attach it by hand.
                                core::Komunikat(nad, core::MessageBox::Warning, tytul,
                                                (odmowa.isEmpty() ? platform::mail::noMailProgramText() : odmowa)
                                                    + QStringLiteral(" Raport zapisano w pliku ") + plik
                                                    + QLatin1Char('.'));
                            });
}

} // namespace reports
