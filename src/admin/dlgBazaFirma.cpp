/*
 * Shows and edits the company's own data in a four-tab dialog, and binds the command that opens
 * it. The constructor builds the controls, fills the two lists and then reads the stored row;
 * pokaz puts a FirmaDraft into the controls, and szkic collects one back together with the row
 * version for the save. The logo goes separately: m_logo says whether a picture is shown, LogoPlik
 * holds the pending choice, and Zapisz hands both on. m_podglad numbers the previews, so that a
 * late drawing cannot replace a newer one, and m_ladowanie keeps loading from counting as an edit.
 */
#include "admin/dlgBazaFirma.h"

#include "core/kontekst.h"
#include "core/errorreport.h"
#include "core/okres.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "forms_common/formservices.h"
#include "forms_common/list/pasma.h"
#include "forms_common/polaformularza.h"
#include "forms_common/windows/mainframe.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/woldate.h"
#include "platform/controls/wolmultitext.h"
#include "platform/db/database.h"
#include "platform/picture/obraz.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>
#include <memory>
#include <optional>

namespace admin {

using platform::controls::WolCombo;
using platform::controls::WolDate;
using platform::controls::WolMultiText;
using platform::db::Database;

namespace {

const QString kTytul = QStringLiteral("Dane firmy");
const QString kBladGrafiki = QStringLiteral("Błąd wczytywania grafiki.");
const QString kLogoNieObraz = QStringLiteral("Zapisane logo nie jest obrazem. Usuń je albo wczytaj inne.");
const QString kLogoZaDlugo =
    QStringLiteral("Nie zdążono narysować logo. Program spróbuje ponownie przy następnym otwarciu.");
const QString kLogoPrzerwany =
    QStringLiteral("Rysowanie logo zostało przerwane. Program spróbuje ponownie przy następnym otwarciu.");
const QString kLogoZaDuzoPracy =
    QStringLiteral("Zapisane logo jest zbyt złożone, by je narysować. Usuń je albo wczytaj inne.");
// %1 is the stored length and %2 the limit; logoZapisanePokaz fills in both.
const QString kLogoZaDuze = QStringLiteral("Zapisane logo jest za duże (%1, najwyżej %2). Usuń je albo wczytaj inne.");
const QString kLogoRysowanie = QStringLiteral("Rysowanie logo…");
// A picture of more pixels than a logo may have, said with the limit.
QString logoZaDuzoPikseli()
{
    return QStringLiteral("Obraz ma za dużo pikseli: logo może mieć najwyżej %1 megapiksele (np. 8000 × 8000 "
                          "pikseli).")
        .arg(platform::kNajwiecejMegapikseli);
}
// Kept with %1 open; logoPokaz puts the limit in when the text is needed.
const QString kLogoZaDuzoPikseli =
    QStringLiteral("Zapisane logo ma za dużo pikseli (najwyżej %1 megapiksele). Usuń je albo wczytaj inne.");
// %1 is the file name, %2 its size and %3 the limit, in the order LogoWczytaj passes them.
const QString kLogoPlikZaDuzy = QStringLiteral("Plik %1 jest za duży na logo firmy (%2). Logo może mieć najwyżej %3: "
                                               "wybierz mniejszy plik.");
const QString kLogoPlikNieZwykly = QStringLiteral("Nie można wczytać logo z %1: %2. Wybierz plik z obrazem.");
const QString kLogoBezProgramu = QStringLiteral("Nie można pokazać logo: brak programu pelikor-obraz.");
const QString kLogoBezKlatki = QStringLiteral("Nie można bezpiecznie pokazać logo: system nie pozwala odizolować "
                                              "programu rysującego obrazy (pelikor-obraz).");

QLineEdit *pole(QWidget *parent, const char *nazwa, int max)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nazwa));
    // The limit holds for setText too: Qt cuts a longer text, so lowering a limit below the length
    // of a stored value would shorten that value on load, and szkic would hand the short form to
    // the next save.
    e->setMaxLength(max);
    return e;
}

using forms_common::etykieta;
using forms_common::wierszPola;

// A label above its box.
QVBoxLayout *nadPolem(const QString &tekst, QWidget *w)
{
    auto *v = new QVBoxLayout;
    v->setSpacing(2);
    // The box is the label's partner, so that an "&" in the text gives a shortcut leading to the
    // box.
    v->addWidget(etykieta(tekst, w));
    v->addWidget(w);
    return v;
}

} // namespace

dlgBazaFirma::dlgBazaFirma(QWidget *parent)
    : DokOkno(QStringLiteral("dlgBazaFirma"), kTytul, Rodzaj::Dialog, parent)
{
    // Must come first: everything below, from DokLoad to DaneFirmyOdczyt, uses controls and
    // buttons created here.
    zbuduj();
    // "Anuluj", Esc and the close box drop changes without a question.
    setPytanieZamkniecia(false);
    DokLoad(cmdZapisz, cmdZamknij);
    if (tylkoOdczyt()) {
        cmdLogo->setEnabled(false);
        cmdLogoUsun->setEnabled(false);
    }
    try {
        // The combo needs its database before requery can run the query given in zbudujAdres. With
        // no open database the requery is left out.
        cmbIndusk->setDatabase(db());
        if (cmbIndusk->database())
            cmbIndusk->requery();
    } catch (...) {
        // The office list stays empty; the dialog still opens.
        core::ErrorLog(QStringLiteral("dlgBazaFirma::dlgBazaFirma"));
    }
    // The known kinds go in before the row is read, because pokaz asks the list whether it has the
    // stored kind and adds it only when it is missing.
    for (const auto &[tekst, wartosc] : DokRodzajeFirmy())
        cmbDokRodzaj->addEntry(tekst, wartosc);
    cmbDokRodzaj->setValue(QStringLiteral(""));
    // Last, since it writes into the controls and takes their present contents as the starting
    // draft.
    DaneFirmyOdczyt();
}

dlgBazaFirma::~dlgBazaFirma() = default;

// ---- Building ---------------------------------------------------------------

void dlgBazaFirma::zbuduj()
{
    auto *root = new QVBoxLayout(this);
    // The window takes the size its layout asks for and the user cannot resize it.
    root->setSizeConstraint(QLayout::SetFixedSize);
    tabDane = new QTabWidget(this);
    tabDane->setObjectName(QStringLiteral("tabDane"));
    root->addWidget(tabDane);

    // The order of these calls is the order of the tabs, and RodzajPlatnikaPokaz renames the
    // address tab by its index 1. Each page gets a parent only through addTab, so the findChildren
    // loop below finds the boxes only once all four calls are done.
    zbudujIdentyfikacja();
    zbudujAdres();
    zbudujKontakt();
    zbudujNaglowek();

    // The helper gets the addresses of the three button members and sets them, so nothing may use
    // the buttons before this call.
    root->addLayout(forms_common::przyciskiOkna(this, {{"cmdZapisz", QStringLiteral("OK"), &cmdZapisz},
                                                      {"cmdZamknij", QStringLiteral("Anuluj"), &cmdZamknij},
                                                      {"cmdZastosuj", QStringLiteral("&Zastosuj"), &cmdZastosuj}}));
    // There is nothing to apply until zmiana reports the first edit.
    cmdZastosuj->setEnabled(false);
    tabDane->setFixedWidth(430);

    // The result is not needed here: the dialog stays open whether or not the save succeeds, and
    // after a failure the button stays enabled.
    connect(cmdZastosuj, &QPushButton::clicked, this, [this] { Zapisanie(); });
    connect(cmdLogo, &QPushButton::clicked, this, &dlgBazaFirma::LogoWczytaj);
    connect(cmdLogoUsun, &QPushButton::clicked, this, &dlgBazaFirma::cmdLogoUsun_Click);
    // The signal is clicked, not toggled, so setChecked in pokaz does not count as an edit. For
    // the same reason DaneFirmyOdczyt has to call RodzajPlatnikaPokaz itself.
    for (QRadioButton *o : {obFirma, obOsoba})
        connect(o, &QRadioButton::clicked, this, [this] {
            RodzajPlatnikaPokaz();
            zmiana();
        });

    // What the user changes marks the data as changed.
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        // The date box and the line edits inside the two combos are passed over, as their owners
        // report through userEdited, connected below.
        if (e == txtDataur || e->parent() == cmbDokRodzaj || e->parent() == cmbIndusk)
            continue;
        // textEdited comes from the user's typing only; setText does not send it, so filling the
        // boxes in pokaz marks nothing. With textChanged each load would look like an edit.
        connect(e, &QLineEdit::textEdited, this, &dlgBazaFirma::zmiana);
    }
    connect(txtNazwa, &WolMultiText::userEdited, this, &dlgBazaFirma::zmiana);
    connect(txtDataur, &WolDate::userEdited, this, &dlgBazaFirma::zmiana);
    connect(cmbDokRodzaj, &WolCombo::userEdited, this, &dlgBazaFirma::zmiana);
    connect(cmbIndusk, &WolCombo::userEdited, this, &dlgBazaFirma::zmiana);
}

// The tab "Dane identyfikacyjne".
void dlgBazaFirma::zbudujIdentyfikacja()
{
    auto *tId = new QWidget;
    auto *g = new QGridLayout(tId);
    obFirma = new QRadioButton(QStringLiteral("Płatnik nie będący osobą &fizyczną"), tId);
    obFirma->setObjectName(QStringLiteral("obFirma"));
    obOsoba = new QRadioButton(QStringLiteral("&Osoba fizyczna"), tId);
    obOsoba->setObjectName(QStringLiteral("obOsoba"));
    // Both buttons have the same parent, so Qt lets only one of them be checked. One must be
    // checked from the start, because RodzajPlatnikaPokaz takes "not obFirma" to mean a natural
    // person.
    obFirma->setChecked(true);
    txtNIP = pole(tId, "txtNIP", 13);
    txtNIPU = pole(tId, "txtNIPU", 13);
    txtRegon = pole(tId, "txtRegon", 20);
    labNazwa = new QLabel(QStringLiteral("Pełna nazwa firmy"), tId);
    labNazwa->setObjectName(QStringLiteral("labNazwa"));
    txtNazwa = new WolMultiText(tId);
    txtNazwa->setObjectName(QStringLiteral("txtNazwa"));
    txtNazwa->setMaxLength(255);
    // Room for two lines of text in the current font, plus 18 pixels for what surrounds them. With
    // a line spacing of 16 the box is 16 * 2 + 18 = 50 pixels high.
    txtNazwa->setFixedHeight(txtNazwa->fontMetrics().lineSpacing() * 2 + 18);
    labNazwa->setBuddy(txtNazwa);
    txtSkrot = pole(tId, "txtSkrot", 60);
    txtDataur = new WolDate(tId);
    txtDataur->setObjectName(QStringLiteral("txtDataur"));
    txtPESEL = pole(tId, "txtPESEL", 11);
    cmbDokRodzaj = new WolCombo(tId);
    cmbDokRodzaj->setObjectName(QStringLiteral("cmbDokRodzaj"));
    txtDokNumer = pole(tId, "txtDokNumer", 20);

    auto *opcje = new QVBoxLayout;
    opcje->addWidget(obFirma);
    opcje->addWidget(obOsoba);
    opcje->addStretch(1);
    auto *numery = new QGridLayout;
    wierszPola(numery, 0, 0, QStringLiteral("NIP"), txtNIP);
    wierszPola(numery, 1, 0, QStringLiteral("NIP unijny"), txtNIPU);
    wierszPola(numery, 2, 0, QStringLiteral("Regon"), txtRegon);
    g->addLayout(opcje, 0, 0, 1, 2);
    g->addLayout(numery, 0, 2, 1, 2);
    g->addWidget(labNazwa, 1, 0, 1, 4);
    g->addWidget(txtNazwa, 2, 0, 1, 4);
    g->addWidget(etykieta(QStringLiteral("Nazwa &skrócona"), txtSkrot), 3, 0, 1, 4);
    g->addWidget(txtSkrot, 4, 0, 1, 4);
    g->addLayout(nadPolem(QStringLiteral("Data urodzenia"), txtDataur), 5, 0);
    g->addLayout(nadPolem(QStringLiteral("PESEL"), txtPESEL), 5, 1);
    g->addLayout(nadPolem(QStringLiteral("Rodzaj dokumentu"), cmbDokRodzaj), 5, 2);
    g->addLayout(nadPolem(QStringLiteral("Seria i numer"), txtDokNumer), 5, 3);
    // Row 6 is empty and takes the spare height, so the rows above stay together at the top when
    // another tab is taller.
    g->setRowStretch(6, 1);
    for (int c = 0; c < 4; ++c)
        g->setColumnStretch(c, 1);
    // addTab gives the page to tabDane, which from then on owns it and the controls on it.
    tabDane->addTab(tId, QStringLiteral("Dane &identyfikacyjne"));
}

// The tab "Adres siedziby".
void dlgBazaFirma::zbudujAdres()
{
    auto *tAdres = new QWidget;
    auto *a = new QGridLayout(tAdres);
    txtKraj = pole(tAdres, "txtKraj", 20);
    txtWojewodztwo = pole(tAdres, "txtWojewodztwo", 40);
    txtGmina = pole(tAdres, "txtGmina", 40);
    txtPowiat = pole(tAdres, "txtPowiat", 40);
    txtUlica = pole(tAdres, "txtUlica", 40);
    txtNrdomu = pole(tAdres, "txtNrdomu", 10);
    txtNrlokalu = pole(tAdres, "txtNrlokalu", 10);
    txtKod = pole(tAdres, "txtKod", 10);
    txtMiejscowosc = pole(tAdres, "txtMiejscowosc", 40);
    txtPoczta = pole(tAdres, "txtPoczta", 40);
    // Only the query is handed over here; the constructor connects the database and fills the
    // list.
    cmbIndusk = forms_common::poleWyboru(tAdres, QStringLiteral("cmbIndusk"), QStringLiteral("SELECT indusk, nazwa FROM swusk ORDER BY nazwa"), QStringLiteral("SWUSK"), QStringLiteral("(brak)"));
    a->addLayout(nadPolem(QStringLiteral("K&raj"), txtKraj), 0, 0, 1, 2);
    a->addLayout(nadPolem(QStringLiteral("Województwo"), txtWojewodztwo), 0, 2, 1, 2);
    a->addLayout(nadPolem(QStringLiteral("Gmina"), txtGmina), 1, 0, 1, 2);
    a->addLayout(nadPolem(QStringLiteral("Powiat"), txtPowiat), 1, 2, 1, 2);
    a->addLayout(nadPolem(QStringLiteral("Ulica"), txtUlica), 2, 0, 1, 2);
    a->addLayout(nadPolem(QStringLiteral("Nr domu"), txtNrdomu), 2, 2);
    a->addLayout(nadPolem(QStringLiteral("Nr lokalu"), txtNrlokalu), 2, 3);
    a->addLayout(nadPolem(QStringLiteral("Kod pocztowy"), txtKod), 3, 0);
    a->addLayout(nadPolem(QStringLiteral("Miejscowość"), txtMiejscowosc), 3, 1, 1, 3);
    a->addLayout(nadPolem(QStringLiteral("Poczta"), txtPoczta), 4, 0, 1, 2);
    a->addLayout(nadPolem(QStringLiteral("Urząd skarbowy"), cmbIndusk), 4, 2, 1, 2);
    a->setRowStretch(5, 1);
    for (int c = 0; c < 4; ++c)
        a->setColumnStretch(c, 1);
    tabDane->addTab(tAdres, QStringLiteral("Adres siedziby"));
}

// The tab "Kontakt".
void dlgBazaFirma::zbudujKontakt()
{
    auto *tKontakt = new QWidget;
    auto *k = new QVBoxLayout(tKontakt);
    txtTelefon = pole(tKontakt, "txtTelefon", 150);
    txtFaks = pole(tKontakt, "txtFaks", 50);
    txtWww = pole(tKontakt, "txtWww", 255);
    txtEmail = pole(tKontakt, "txtEmail", 255);
    k->addLayout(nadPolem(QStringLiteral("&Telefon"), txtTelefon));
    k->addLayout(nadPolem(QStringLiteral("Faks"), txtFaks));
    k->addLayout(nadPolem(QStringLiteral("Strona internetowa firmy (www...)"), txtWww));
    k->addLayout(nadPolem(QStringLiteral("Adres poczty elektronicznej firmy"), txtEmail));
    k->addStretch(1);
    tabDane->addTab(tKontakt, QStringLiteral("&Kontakt"));
}

// The tab "Nagłówek, logo".
void dlgBazaFirma::zbudujNaglowek()
{
    auto *tNag = new QWidget;
    auto *n = new QGridLayout(tNag);
    txtNaglowek1 = pole(tNag, "txtNaglowek1", 255);
    txtNaglowek2 = pole(tNag, "txtNaglowek2", 255);
    txtNaglowek3 = pole(tNag, "txtNaglowek3", 255);
    picLogo = new QLabel(tNag);
    picLogo->setObjectName(QStringLiteral("picLogo"));
    // At 15 twips to a pixel, 2205 / 15 = 147 and 1125 / 15 = 75. The size is fixed so that
    // neither a large picture nor a long message can stretch the tab.
    picLogo->setFixedSize(147, 75);   // 2205 x 1125 twips
    picLogo->setFrameShape(QFrame::Box);
    // The picture is stretched to the box without keeping its proportions. The box is close to 2:1
    // (147 / 75 = 1.96), hence the advice in labLogo; a square logo would look about twice as wide
    // as it is.
    picLogo->setScaledContents(true);
    // For the messages that logoNapis shows in place of a picture.
    picLogo->setWordWrap(true);
    picLogo->setAlignment(Qt::AlignCenter);
    picLogo->setMargin(2);
    labLogo = new QLabel(QStringLiteral("Logo firmy. Pliki: *.bmp, *.ico, *.wmf, *.jpg, *.jpeg, *.gif, *.png. Dla "
                                        "zachowania kształtu logo powinno być w formacie 2:1 (Szer.:Wys.)."),
                         tNag);
    labLogo->setObjectName(QStringLiteral("labLogo"));
    labLogo->setWordWrap(true);
    labLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdLogo = new QPushButton(QStringLiteral("&Wczytaj..."), tNag);
    cmdLogo->setObjectName(QStringLiteral("cmdLogo"));
    cmdLogoUsun = new QPushButton(QStringLiteral("&Usuń"), tNag);
    cmdLogoUsun->setObjectName(QStringLiteral("cmdLogoUsun"));
    n->addLayout(nadPolem(QStringLiteral("Linia &1 (Nazwa firmy)"), txtNaglowek1), 0, 0, 1, 2);
    n->addLayout(nadPolem(QStringLiteral("Linia &2 (Adres siedziby)"), txtNaglowek2), 1, 0, 1, 2);
    n->addLayout(nadPolem(QStringLiteral("Linia &3 (Telefon, faks, inne)"), txtNaglowek3), 2, 0, 1, 2);
    auto *prawa = new QVBoxLayout;
    prawa->addWidget(labLogo);
    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(cmdLogo);
    przyciski->addWidget(cmdLogoUsun);
    przyciski->addStretch(1);
    prawa->addLayout(przyciski);
    prawa->addStretch(1);
    n->addWidget(picLogo, 3, 0, Qt::AlignTop);
    n->addLayout(prawa, 3, 1);
    n->setColumnStretch(1, 1);
    n->setRowStretch(4, 1);
    tabDane->addTab(tNag, QStringLiteral("&Nagłówek, logo"));
}

void dlgBazaFirma::zmiana()
{
    // In a read-only window "Zastosuj" stays off whatever signal arrives, and during a load a
    // signal sent by a control being filled is ignored.
    if (!tylkoOdczyt() && !m_ladowanie)
        cmdZastosuj->setEnabled(true);
}

// ---- Loading ----------------------------------------------------------------

void dlgBazaFirma::pokaz(const FirmaDraft &d)
{
    (d.osobaFizyczna ? obOsoba : obFirma)->setChecked(true);
    txtNazwa->setText(d.nazwa);
    txtSkrot->setText(d.skrot);
    txtNIP->setText(d.nip);
    txtNIPU->setText(d.nipu);
    txtRegon->setText(d.regon);
    txtPESEL->setText(d.pesel);
    txtDataur->setValue(d.dataur);
    // A kind the list does not know is shown as it is stored, so that a
    // save keeps it.
    if (!d.dokRodzaj.isNull() && !cmbDokRodzaj->exists(d.dokRodzaj))
        cmbDokRodzaj->addEntry(d.dokRodzaj.toString(), d.dokRodzaj);
    // Set only after the entry has been added above, so that the value is in the list when it is
    // chosen.
    cmbDokRodzaj->setValue(d.dokRodzaj);
    txtDokNumer->setText(d.dokNumer);
    txtKraj->setText(d.kraj);
    txtWojewodztwo->setText(d.wojewodztwo);
    txtPowiat->setText(d.powiat);
    txtGmina->setText(d.gmina);
    txtUlica->setText(d.ulica);
    txtNrdomu->setText(d.nrdomu);
    txtNrlokalu->setText(d.nrlokalu);
    txtKod->setText(d.kod);
    txtMiejscowosc->setText(d.miejscowosc);
    txtPoczta->setText(d.poczta);
    cmbIndusk->setValue(d.indusk);
    txtTelefon->setText(d.telefon);
    txtFaks->setText(d.faks);
    txtWww->setText(d.www);
    txtEmail->setText(d.email);
    txtNaglowek1->setText(d.naglowek1);
    txtNaglowek2->setText(d.naglowek2);
    txtNaglowek3->setText(d.naglowek3);
}

void dlgBazaFirma::DaneFirmyOdczyt()
{
    // A counter, not a flag, so one load inside another would not end the protection early. There
    // is no return between here and the decrement, and a failed read is caught, so the two stay in
    // balance.
    ++m_ladowanie;
    BazaOdczytuUstaw();
    Database *d = db();
    // Cleared first, so that a failed read does not leave the version of an earlier load beside
    // the present contents.
    m_wersja = core::WersjaWiersza();
    if (d) {
        // A failure leaves the controls as they are; the dialog still opens.
        try {
            // The version is read before the row. If the row changes between the two reads, the
            // dialog holds new data with an older version; the other order could pair old data
            // with the new version and hide the change from a comparison.
            m_wersja = FirmaWersja(*d);
            // The present contents of the controls go in as the starting draft. An empty result
            // means there is nothing to show, and the controls stay as they are.
            if (const std::optional<FirmaDraft> f = FirmaOdczyt(*d, szkic()))
                pokaz(*f);
        } catch (...) {
            core::ErrorLog(QStringLiteral("dlgBazaFirma::DaneFirmyOdczyt"));
        }
    }
    // Run even when nothing was read, so that the labels and the enabled boxes match the chosen
    // radio button in each case.
    RodzajPlatnikaPokaz();
    logoZapisanePokaz();
    --m_ladowanie;
    // The marks are cleared after all controls are filled, so that nothing set during the load
    // leaves the data marked as changed.
    forms_common::FormDataChangedSet(this, false);
    cmdZastosuj->setEnabled(false);
}

void dlgBazaFirma::RodzajPlatnikaPokaz()
{
    const bool osoba = !obFirma->isChecked();
    labNazwa->setText(osoba ? QStringLiteral("Nazwisko, pierwsze imię") : QStringLiteral("Pełna nazwa firmy"));
    // Index 1 is the address tab, by the order of the calls in zbuduj.
    tabDane->setTabText(1, osoba ? QStringLiteral("Adres zamieszkania") : QStringLiteral("Adres siedziby"));
    // These four apply to a natural person only. szkic reads them whether they are enabled or not.
    for (QWidget *w : std::initializer_list<QWidget *>{txtDataur, cmbDokRodzaj, txtDokNumer, txtPESEL})
        forms_common::ControlEnable(w, osoba);
}

// ---- The logo ---------------------------------------------------------------

bool dlgBazaFirma::logoPokaz(const platform::Rysunek &r, bool zapisane)
{
    // m_logo follows what is on the screen: an empty picture, for whatever reason, makes it false.
    // Zapisz later passes it on with LogoPlik.
    m_logo = !r.obraz.isNull();
    if (m_logo) {
        picLogo->setPixmap(QPixmap::fromImage(r.obraz));
    } else {
        // Both the text and the tooltip are removed, because logoNapis sets both.
        picLogo->clear();
        picLogo->setToolTip(QString());
        // A stored logo that is not shown is said in the preview; "&Usuń"
        // removes it.
        if (zapisane)
            logoNapis(r.odmowa == platform::Odmowa::ZaDlugo       ? kLogoZaDlugo
                             : r.odmowa == platform::Odmowa::Przerwany    ? kLogoPrzerwany
                             : r.odmowa == platform::Odmowa::ZaDuzoPracy  ? kLogoZaDuzoPracy
                             : r.odmowa == platform::Odmowa::BrakProgramu ? kLogoBezProgramu
                             : r.odmowa == platform::Odmowa::BezKlatki    ? kLogoBezKlatki
                             : r.odmowa == platform::Odmowa::ZaDuzoPikseli ? kLogoZaDuzoPikseli.arg(platform::kNajwiecejMegapikseli)
                                                                           : kLogoNieObraz);
    }
    // Tells LogoWczytaj whether it still has to report a failure in a message box.
    return m_logo;
}

void dlgBazaFirma::logoNapis(const QString &tekst)
{
    // The tooltip repeats the text, so it can be read in full even if the smallest font does not
    // fit the box.
    picLogo->setText(tekst);
    picLogo->setToolTip(tekst);
    // Starts from the window's font, not the label's, so that a font reduced for an earlier long
    // message is not carried over to a short one.
    QFont f = font();
    const int m = picLogo->margin();
    // contentsRect leaves out the frame but not the label's margin, so the margin is taken off
    // here: with a margin of 2 the width and the height each lose 4 pixels.
    const QRect miejsce = picLogo->contentsRect().adjusted(m, m, -m, -m);
    const auto miesci = [&](const QFont &czcionka) {
        const QRect r = QFontMetrics(czcionka).boundingRect(miejsce, Qt::TextWordWrap | picLogo->alignment(), tekst);
        // Wrapping breaks lines between words only, so one long word can still be wider than the
        // box; the width is therefore checked as well as the height.
        return r.width() <= miejsce.width() && r.height() <= miejsce.height();
    };
    // Goes down by half a point until the text fits or the size is 6.5 or less. From 9 points that
    // is at most five steps, to 6.5; from 8.25 it ends at 6.25. A font sized in pixels reports -1
    // points, so the loop stops at once instead of running on.
    while (!miesci(f) && f.pointSizeF() > 6.5)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    picLogo->setFont(f);
}

void dlgBazaFirma::logoZapisanePokaz()
{
    // Taking a new number makes any drawing still under way out of date; its result is dropped
    // when it arrives.
    const int numer = ++m_podglad;
    m_rysowanie = false;
    // Clears the old picture first, so each early return below leaves an empty preview and m_logo
    // false.
    logoPokaz(platform::Rysunek());
    Database *d = db();
    if (!d)
        return;
    core::LogoWartosc w;
    try {
        w = core::LogoOdczyt(*d);
    } catch (...) {
        core::ErrorReport(QStringLiteral("LogoRead"));
        return;
    }
    // A value over the limit is not drawn; the message gives its length and the limit.
    if (w.zaDuze) {
        logoNapis(kLogoZaDuze.arg(core::LogoRozmiar(w.dlugosc), core::LogoRozmiar(core::kLogoNajwiecej)));
        return;
    }
    // An empty value and a value of a single byte both count as no logo, and the preview stays
    // blank without a message.
    if (w.wartosc.size() <= 1)
        return;   // no logo
    m_rysowanie = true;
    logoNapis(kLogoRysowanie);
    // The stored picture goes to the helper in memory, through its standard
    // input: no file of it is written that anything else could open, nor
    // left behind should the program be killed while it draws.
    auto blad = std::make_shared<std::exception_ptr>();
    // The first function does the drawing and works on captured copies only, without touching the
    // dialog. The second receives the result and may use the window's members.
    platform::RysujWTle(
        this,
        [wlasciciel = d->path(), wartosc = w.wartosc, blad] {
            QByteArray obraz;
            try {
                obraz = core::LogoObraz(wartosc);
            } catch (...) {
                *blad = std::current_exception();
                // The exception is stored in the pointer both functions share, and the empty
                // picture returned here only ends the drawing; the second function looks at the
                // pointer first.
                return platform::Rysunek();
            }
            // The printouts take it from memory.
            return platform::NarysujZapamietany(wlasciciel, obraz);
        },
        [this, numer, blad](const platform::Rysunek &r) {
            // If preview 1 is still being drawn when "Usuń" raises the number to 2, the result of
            // 1 stops here. Without this test the removed logo would come back on the screen.
            // m_rysowanie is left alone too, as it belongs to the newer preview.
            if (numer != m_podglad)
                return;
            m_rysowanie = false;
            if (*blad) {
                logoPokaz(platform::Rysunek());
                try {
                    // Thrown again so that ErrorReport runs inside a handler, with the original
                    // exception as the current one.
                    std::rethrow_exception(*blad);
                } catch (...) {
                    core::ErrorReport(QStringLiteral("LogoRead"));
                }
                return;
            }
            // The second argument makes a refusal appear as text in the preview, with no message
            // box while the dialog is opening.
            logoPokaz(r, true);
        });
}

void dlgBazaFirma::LogoWczytaj()
{
    if (tylkoOdczyt())
        return;
    QString plik;
    try {
        plik = rozmowa().plikWybierz(
            QStringLiteral("Wskaż plik logo ") + core::ProgramTytul(), QString(), false,
            {QStringLiteral("Pliki grafiki (*.bmp *.ico *.wmf *.jpg *.jpeg *.gif *.png);;Wszystkie pliki (*)"),
             core::RodzajFolderu::Obrazy});
    } catch (...) {
        core::ErrorLog(QStringLiteral("dlgBazaFirma::LogoWczytaj"));
        return;
    }
    // No file was chosen, so the preview and the pending choice stay as they were.
    if (plik.isEmpty())
        return;
    // Only a regular file is read: a named pipe or a device is refused at
    // once, never waited on.
    auto otwarty = std::make_shared<QFile>();
    QString dlaczego;
    // The size check and the drawing below both use this one open file, not the path, so a file
    // put under the same name meanwhile does not take its place.
    const PlikLogoStan stan = LogoPlikOtworz(plik, *otwarty, &dlaczego);
    if (stan == PlikLogoStan::NieZwykly) {
        // Both values go in with one arg call: a path that itself contains "%2" is then not
        // mistaken for the place of the reason.
        rozmowa().komunikat(core::MessageBox::Warning, core::ProgramTytul(),
                            kLogoPlikNieZwykly.arg(QDir::toNativeSeparators(plik), dlaczego));
        return;
    }
    // A file too long for a logo is refused as it is: nothing changes.
    if (const qint64 rozmiar = stan == PlikLogoStan::Otwarty ? otwarty->size() : 0; rozmiar > core::kLogoNajwiecej) {
        rozmowa().komunikat(core::MessageBox::Warning, core::ProgramTytul(),
                            kLogoPlikZaDuzy.arg(QFileInfo(plik).fileName(), core::LogoRozmiar(rozmiar),
                                                core::LogoRozmiar(core::kLogoNajwiecej)));
        return;
    }
    // Drops a drawing of the stored logo that may still be under way, so that it cannot cover the
    // picture just chosen.
    ++m_podglad;
    m_rysowanie = false;
    // The window may be closed while the picture is drawn (the wait runs
    // the program's timers): then nothing is left to show it in.
    const QPointer<dlgBazaFirma> okno(this);
    // The function holds the file through a shared pointer and does not use the dialog, so it can
    // finish even if the window is gone. A file that did not open gives an empty picture and ends
    // in the general message below.
    const platform::Rysunek r = platform::RysujIZaczekaj([otwarty] {
        if (!otwarty->isOpen())
            return platform::Rysunek();
        // A file grown since it was chosen is read no further than a logo.
        const QByteArray bajty = otwarty->read(core::kLogoNajwiecej + 1);
        otwarty->close();
        // One byte more than the limit was asked for: getting it proves the file is too long,
        // however much longer it is, while a file of exactly the limit still passes.
        if (bajty.size() > core::kLogoNajwiecej)
            return platform::Rysunek{QImage(), platform::Odmowa::ZaDuzy};
        return platform::Narysuj(bajty);
    });
    // The pointer is null once the dialog has been destroyed, and from then on no member may be
    // touched.
    if (!okno)
        return;
    // Only a missing sandbox and too many pixels get an explanation of their own; other refusals
    // give the general text alone.
    if (!logoPokaz(r))
        rozmowa().komunikat(core::MessageBox::NoIcon, core::ProgramTytul(),
                            r.odmowa == platform::Odmowa::BezKlatki ? kBladGrafiki + QStringLiteral("\n\n") + kLogoBezKlatki
                            : r.odmowa == platform::Odmowa::ZaDuzoPikseli
                                ? kBladGrafiki + QStringLiteral("\n\n") + logoZaDuzoPikseli()
                                : kBladGrafiki);
    // Reached after a failed drawing too. The path is then kept with m_logo false, and Zapisz
    // passes both to LogoZmianaUstal. The database is not touched here.
    LogoPlik = plik;
    zmiana();
}

void dlgBazaFirma::cmdLogoUsun_Click()
{
    if (tylkoOdczyt())
        return;
    // A stored logo still being drawn must not appear after the removal.
    ++m_podglad;
    m_rysowanie = false;
    logoPokaz(platform::Rysunek());
    // The marker stands in LogoPlik in place of a path, so the removal waits for Zapisz and
    // "Anuluj" can still drop it.
    LogoPlik = kLogoUsuniety;
    zmiana();
}

// ---- Saving -----------------------------------------------------------------

FirmaDraft dlgBazaFirma::szkic() const
{
    FirmaDraft d;
    d.osobaFizyczna = obOsoba->isChecked();
    d.nazwa = txtNazwa->text();
    d.skrot = txtSkrot->text();
    d.nip = txtNIP->text();
    d.nipu = txtNIPU->text();
    d.regon = txtRegon->text();
    d.pesel = txtPESEL->text();
    d.dataur = txtDataur->value();
    d.dokRodzaj = cmbDokRodzaj->value();
    d.dokNumer = txtDokNumer->text();
    d.kraj = txtKraj->text();
    d.wojewodztwo = txtWojewodztwo->text();
    d.powiat = txtPowiat->text();
    d.gmina = txtGmina->text();
    d.ulica = txtUlica->text();
    d.nrdomu = txtNrdomu->text();
    d.nrlokalu = txtNrlokalu->text();
    d.kod = txtKod->text();
    d.miejscowosc = txtMiejscowosc->text();
    d.poczta = txtPoczta->text();
    d.indusk = cmbIndusk->value();
    d.telefon = txtTelefon->text();
    d.faks = txtFaks->text();
    d.www = txtWww->text();
    d.email = txtEmail->text();
    d.naglowek1 = txtNaglowek1->text();
    d.naglowek2 = txtNaglowek2->text();
    d.naglowek3 = txtNaglowek3->text();
    // The version comes from the last load or save, not from the controls; it says which state of
    // the row this draft was based on.
    d.wersja = m_wersja;
    return d;
}

bool dlgBazaFirma::Zapisz()
{
    core::Klepsydra klepsydra;
    // The logo file is read first; a file that cannot be read keeps the
    // stored logo and is reported once the row is saved.
    LogoZmiana logo;
    std::optional<core::ErrorInfo> bladLogo;
    try {
        // Makes the pending choice and the state of the preview into the change to be saved. If it
        // throws, logo keeps its initial value.
        logo = LogoZmianaUstal(LogoPlik, m_logo);
    } catch (...) {
        bladLogo = core::ErrorCurrent();
    }

    // Starts as refused, so only an explicit Zapisany from FirmaZapisz lets the method go on to
    // its success part.
    FirmaWynik wynik = FirmaWynik::Odrzucony;
    core::WersjaWiersza zapisana;
    try {
        // Thrown inside the try, so that a missing database is reported in the same way as a
        // failed save.
        if (!db())
            throw platform::db::DbError(platform::db::err::General, QStringLiteral("Brak otwartej bazy danych."));
        // No database to write to ends the save with false and without a report from here; the
        // data stays marked as changed.
        Database *d = BazaZapisu(QStringLiteral("dane firmy"));
        if (!d)
            return false;
        // Either the window or the program's context is enough to make the save read-only;
        // FirmaZapisz receives the result.
        const bool ro = tylkoOdczyt() || core::KontekstOkien().tylkoOdczyt();
        wynik = FirmaZapisz(*d, szkic(), logo, ro, rozmowa(), &zapisana);
    } catch (...) {
        core::ErrorReport(windowTitle() + QStringLiteral(":Zapisz"));
        return false;
    }
    // After a refusal the version and the change marks stay as they are, so the user can correct
    // the data and try again.
    if (wynik != FirmaWynik::Zapisany)
        return false;
    // "Zastosuj" leaves the dialog open, so the next save must start from the version just
    // written; with the old one it would look as if someone else had changed the row.
    m_wersja = zapisana;
    // Reported only now, when the rest of the row is already stored; the save still counts as
    // successful.
    if (bladLogo)
        core::ErrorReport(*bladLogo, windowTitle() + QStringLiteral(":ZapiszLogo"));
    forms_common::FormDataChangedSet(this, false);
    cmdZastosuj->setEnabled(false);
    return true;
}

// ---- The command ------------------------------------------------------------

void DaneFirmyPokaz()
{
    core::Klepsydra busy;
    dlgBazaFirma dlg(forms_common::MdiMenuWidget());
    // The busy state covers building and loading only. It ends before exec, which does not return
    // until the dialog is closed.
    busy.zwolnij();
    dlg.exec();
}

void FirmaPolecenieUstaw(const FirmaPolecenieBind &bind)
{
    // Ties the menu name to the function; the dialog is created anew at each call, so it reads the
    // current row each time.
    bind(QStringLiteral("mnuBazaNazwa"), [] { DaneFirmyPokaz(); });
}

} // namespace admin
