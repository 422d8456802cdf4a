/*
 * Builds the program's settings window and the user picker on it, loads the stored settings into
 * the controls and writes them back. The constructor creates the controls, fills the fixed lists,
 * connects the signals and only then calls wczytaj, which reads partly from the settings store and
 * partly from core's variables. Changes by the user go through zmiana, which enables "Zastosuj";
 * OK and "Zastosuj" both run Zapisz. Zapisz checks the folders, writes the settings with a check
 * after the writes, updates core's variables and finally applies the effects to the running
 * program. The m_ copies of combo values carry a stored value that a list cannot show from loading
 * through to saving.
 */
#include "admin/dlgParPakiet.h"

#include "core/errorreport.h"
#include "core/logowanie.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "forms_common/formservices.h"
#include "forms_common/list/pasma.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolclick.h"
#include "platform/controls/wolcolor.h"
#include "platform/controls/wolupdown.h"
#include "platform/db/database.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace admin {

using platform::controls::WolClick;
using platform::controls::WolColor;
using platform::controls::WolCombo;
using platform::controls::WolUpDown;

namespace {

const QString kTytul = QStringLiteral("Parametry programu");
// Decimal text, as the colour is kept in the store; wczytaj parses it to a number when the stored
// text is missing or is not a number.
const QString kKolorDomyslny = QStringLiteral("-2147483624");
const QString kEmpty = QStringLiteral("");   // an entry's value for "none", apart from no choice

// A setting the store did not take: the Polish sentence of why.
struct UstawienieNiezapisane {
    // Zapisz shows it as the first sentence of its warning, so it has to be a complete sentence
    // ending with a full stop.
    QString tekst;
};

// After a write: the store's failure (a full disk, a folder that takes no
// writes) stops the save with its reason.
void zapisPrzyjety()
{
    // Has to run straight after the write it checks, because it looks at the last error the store
    // has recorded. The exception is caught in Zapisz, which turns it into a message.
    if (const QString blad = core::RegOstatniBlad(); !blad.isEmpty())
        throw UstawienieNiezapisane{blad};
}

// The setting written and read back; a store that did not take it fails the save.
void zapiszUstawienie(const QString &klucz, const QString &nazwa, const QString &wartosc)
{
    // The reported error is checked before the value is read back, so that the store's own reason
    // reaches the user rather than the general sentence below.
    core::RegWrite(klucz, nazwa, wartosc);
    zapisPrzyjety();
    const QVariant zapisana = core::RegValueQuery(klucz, nazwa);
    // The type is tested as well as the text: a missing value is an invalid QVariant whose
    // toString() is empty, so by text alone it would pass for a successfully stored empty setting.
    if (zapisana.typeId() != QMetaType::QString || zapisana.toString() != wartosc)
        throw UstawienieNiezapisane{
            QStringLiteral("Nie udało się zapisać ustawienia „%1” w ustawieniach programu.").arg(nazwa)};
}

// For settings under the program's current key. A failure leaves as an exception, so a run of
// these calls stops at the first setting that is not stored and the later ones are not attempted.
void zapisz(const QString &nazwa, const QString &wartosc)
{
    zapiszUstawienie(core::ProgramKluczBiezacy(), nazwa, wartosc);
}

// A setting as stored, or `domyslna` when there is none; unlike RegRead it
// writes nothing back, so opening and cancelling leaves the key as it was.
QString odczyt(const QString &nazwa, const QString &domyslna)
{
    const QVariant v = core::RegValueQuery(core::ProgramKluczBiezacy(), nazwa);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    // A value stored as a number is turned into its decimal text, so a numeric 1 compares equal to
    // "1" in wczytaj just as a stored string does.
    if (v.typeId() == QMetaType::UInt)
        return QString::number(v.toUInt());
    // Reached for a missing value and for a value of a type other than the two above.
    return domyslna;
}

// The same "1" and "0" that wczytaj compares with when it sets the boxes.
QString flaga(const QCheckBox *box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

// The chosen entry's value; the value shown at load when the combo could not
// show it (a value written by another version is not lost).
QString wartoscCombo(const WolCombo *combo, const QString &wczytana)
{
    // A negative index means that no entry is chosen. With a stored size of "1280x1024", which the
    // list lacks, the combo has no choice and the save writes "1280x1024" again; once the user
    // picks "800x600", that is written instead.
    return combo->listIndex() >= 0 ? combo->value().toString() : wczytana;
}

// The second argument is the value that is stored, the first only the caption, so the standard
// size is saved as "8" without its description.
void czcionkiLista(WolCombo *combo)
{
    combo->addEntry(QStringLiteral("8 - standardowy"), QStringLiteral("8"));
    for (const char *size : {"10", "12", "14", "15", "17"})
        combo->addEntry(QString::fromLatin1(size), QString::fromLatin1(size));
}

// Made without a parent; the folder tab's layout takes it over when it is added.
WolClick *folderPole()
{
    auto *pole = new WolClick;
    pole->setButtonText(QStringLiteral("Przeglądaj..."));
    return pole;
}

// With a buddy set, the letter after "&" in the text moves the focus to that control, as a label
// cannot take the focus itself.
QLabel *podpis(const QString &text, QWidget *buddy = nullptr)
{
    auto *label = new QLabel(text);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

} // namespace

// Clears first, so it can be called again on a filled combo without doubling entries. Captions may
// be reworded freely, but the second arguments are what gets saved under "Okno start": "Dokumenty
// kasowe" is stored as "Kasa".
void OknoStartLista(WolCombo &combo)
{
    combo.clear();
    combo.addEntry(QStringLiteral("(brak)"), kEmpty);
    combo.addEntry(QStringLiteral("Dokumenty kasowe"), QStringLiteral("Kasa"));
    combo.addEntry(QStringLiteral("Dokumenty bankowe"), QStringLiteral("Bank"));
    combo.addEntry(QStringLiteral("Przelewy"), QStringLiteral("Przelewy"));
    combo.addEntry(QStringLiteral("Kontrahenci"), QStringLiteral("Kontrahenci"));
}

// --- UzytkownikCombo ---

UzytkownikCombo::UzytkownikCombo(QWidget *parent)
    : WolCombo(parent)
{
    setSlownik(QStringLiteral("DBOSO"));
}

// Rebuilds the list from the given database and puts the previous choice back. With a null or
// closed database the list holds "(brak)" and, if there is one, the remembered identifier that is
// not in the database.
void UzytkownikCombo::wypelnij(platform::db::Database *db)
{
    m_baza = db;
    // The choice is read before clear() removes the entries. The separate flag is needed because
    // wybrany returns an empty string both for "(brak)" and for no choice at all.
    const QString biezacy = wybrany();
    const bool bylWybor = listIndex() >= 0;
    // The earlier state is kept and put back at the end, so a caller that had already blocked
    // clicks still has them blocked afterwards.
    const bool blokada = blockClick();
    setBlockClick(true);
    clear();
    addEntry(QStringLiteral("(brak)"), kEmpty);
    if (m_baza && m_baza->isOpen()) {
        for (const core::UzytkownikLogowania &u : core::UzytkownicyLogowania(*m_baza))
            addEntry(u.nazwisko + QLatin1Char(' ') + u.imie, u.id);
    }
    // clear() dropped the extra entry made by ustaw, so it is added again, unless the database
    // just read has a user with that identifier; then that user's ordinary entry serves.
    if (!m_obcy.isEmpty() && !exists(m_obcy))
        addEntry(m_obcy + QStringLiteral(" (brak w tej bazie)"), m_obcy);
    if (bylWybor)
        setValue(biezacy);
    setBlockClick(blokada);
}

// Selects the user with this identifier. Call it after wypelnij: on a list not yet filled, a known
// user would also be added as one missing from the database.
void UzytkownikCombo::ustaw(const QString &id)
{
    if (!id.isEmpty() && !exists(id)) {
        // Remembered so that a later refill can restore the entry; without it, refreshing the list
        // would lose a default user who exists only in another database.
        m_obcy = id;
        addEntry(id + QStringLiteral(" (brak w tej bazie)"), id);
    }
    // An empty or null identifier selects the "(brak)" entry.
    setValue(id.isEmpty() ? kEmpty : id);
}

// Gives an empty string for "(brak)" as well as for no choice; Zapisz stores either as an empty
// default user.
QString UzytkownikCombo::wybrany() const
{
    return listIndex() >= 0 ? value().toString() : QString();
}

// Refills from the database last handed to wypelnij. An exception is logged and goes no further,
// so a failed read does not reach whoever asked for the refresh.
void UzytkownikCombo::refreshDictionary()
{
    try {
        wypelnij(m_baza);
    } catch (...) {
        core::ErrorLog(QStringLiteral("UzytkownikCombo::refreshDictionary"));
    }
}

// --- dlgParPakiet ---

dlgParPakiet::dlgParPakiet(platform::db::Database *db, ParPakietSkutki skutki, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_baza(db),
      m_skutki(std::move(skutki))
{
    setObjectName(QStringLiteral("dlgParPakiet"));
    setWindowTitle(kTytul);
    setModal(true);

    tabParametry = new QTabWidget(this);

    // "&Ogólne"
    auto *ogolne = new QWidget;
    // The controls are created without parents; the layouts pass them to the tab page, which then
    // owns them.
    chkZapiszPrzyWyjsciu = new QCheckBox(QStringLiteral("Zapisz ostatnie ustawienia przy wyjściu z programu"));
    auto *labZapisz = new QLabel(QStringLiteral("(takie jak: nazwa bazy, rejestr, miesiąc)"));
    cmbUzytkownik = new UzytkownikCombo;
    auto *labUwaga = new QLabel(QStringLiteral("Uwaga"));
    QFont pogrubiona = labUwaga->font();
    pogrubiona.setBold(true);
    labUwaga->setFont(pogrubiona);
    chkBezLogowania = new QCheckBox(QStringLiteral("Otwieraj bazę bez okna &logowania"));
    chkBezLogowania->setObjectName(QStringLiteral("chkBezLogowania"));
    auto *labUwaga1 = new QLabel(QStringLiteral(
        "1. Jeżeli zaznaczono pole „Otwieraj bazę bez okna logowania”, a domyślny użytkownik nie posiada hasła, "
        "nastąpi otwarcie bazy bez wyświetlania okna logowania użytkowników. Administrator bez hasła zawsze loguje "
        "się w oknie logowania."));
    auto *labUwaga2 = new QLabel(QStringLiteral(
        "2. Aby umożliwić podłączenie bez logowania do wszystkich baz z listy podręcznej, należy w każdej bazie "
        "zdefiniować użytkownika o takim samym symbolu i ustawić go jako użytkownika domyślnego."));
    for (QLabel *l : {labUwaga1, labUwaga2})
        l->setWordWrap(true);
    {
        auto *lay = new QVBoxLayout(ogolne);
        lay->addWidget(chkZapiszPrzyWyjsciu);
        auto *wciecie = new QHBoxLayout;
        wciecie->addSpacing(20);
        wciecie->addWidget(labZapisz);
        lay->addLayout(wciecie);
        lay->addSpacing(12);
        lay->addWidget(podpis(QStringLiteral("&Domyślny użytkownik programu"), cmbUzytkownik));
        lay->addWidget(cmbUzytkownik);
        lay->addWidget(chkBezLogowania);
        lay->addSpacing(8);
        lay->addWidget(labUwaga);
        lay->addWidget(labUwaga1);
        lay->addWidget(labUwaga2);
        lay->addStretch();
    }
    tabParametry->addTab(ogolne, QStringLiteral("&Ogólne"));

    // "&Foldery"
    auto *foldery = new QWidget;
    txtFolderPakiet = folderPole();
    txtFolderBaza = folderPole();
    txtFolderArchiwum = folderPole();
    txtFolderRoboczy = folderPole();
    txtFolderDokumenty = folderPole();
    txtFolderPomoc = folderPole();
    // Used twice: here for the captions and further down for connecting the signals, so a folder
    // field added to this table gets both.
    const std::pair<WolClick *, const char *> polaFolderow[] = {
        {txtFolderPakiet, "Folder programu"},     {txtFolderBaza, "Folder baz"},
        {txtFolderArchiwum, "Folder archiwum"},   {txtFolderRoboczy, "Folder roboczy"},
        {txtFolderDokumenty, "Folder dokumentów"}, {txtFolderPomoc, "Folder pomocy"},
    };
    {
        auto *lay = new QVBoxLayout(foldery);
        for (const auto &[pole, tekst] : polaFolderow) {
            lay->addWidget(podpis(QString::fromUtf8(tekst), pole->lineEdit()));
            lay->addWidget(pole);
        }
        lay->addStretch();
    }
    // This tab must stay second: Zapisz switches to index 1 to show a folder it refuses.
    tabParametry->addTab(foldery, QStringLiteral("&Foldery"));

    // "&Wygląd"
    auto *wyglad = new QWidget;
    clrKolorTla = new WolColor;
    // Lets the user choose the automatic colour, which podgladUstaw handles separately because it
    // is not an ordinary colour number.
    clrKolorTla->setAutomaticAllowed(true);
    txtPodglad = new QPlainTextEdit;
    txtPodglad->setReadOnly(true);
    txtPodglad->setFocusPolicy(Qt::NoFocus);
    txtPodglad->setPlainText(QStringLiteral(
        "Nieaktywne pola służą do wyświetlania tekstu. Tekst w polu nieaktywnym nie może być edytowany.\n"));
    txtPodglad->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for five lines of text plus 12 pixels: with a line spacing of 16 the height is 5 * 16 +
    // 12 = 92.
    txtPodglad->setFixedHeight(txtPodglad->fontMetrics().lineSpacing() * 5 + 12);
    txtPodglad->setToolTip(QStringLiteral("Podgląd"));
    cmbCzcionkaKartoteki = new WolCombo;
    cmbCzcionkaSlownika = new WolCombo;
    cmbRozmiarMdi = new WolCombo;
    {
        auto *lay = new QGridLayout(wyglad);
        lay->addWidget(podpis(QStringLiteral("Kolor &tła nieaktywnego pola"), clrKolorTla), 0, 0, 1, 2);
        lay->addWidget(clrKolorTla, 1, 0, Qt::AlignTop);
        auto *podgladBox = new QVBoxLayout;
        podgladBox->addWidget(new QLabel(QStringLiteral("Podgląd")));
        podgladBox->addWidget(txtPodglad);
        lay->addLayout(podgladBox, 1, 1);
        lay->addWidget(podpis(QStringLiteral("Rozmiar &czcionki tablicy kartoteki"), cmbCzcionkaKartoteki), 2, 0);
        lay->addWidget(cmbCzcionkaKartoteki, 2, 1);
        lay->addWidget(podpis(QStringLiteral("Rozmiar czcionki tablicy &słownika"), cmbCzcionkaSlownika), 3, 0);
        lay->addWidget(cmbCzcionkaSlownika, 3, 1);
        lay->addWidget(podpis(QStringLiteral("&Początkowy rozmiar okna programu"), cmbRozmiarMdi), 4, 0);
        lay->addWidget(cmbRozmiarMdi, 4, 1);
        lay->setRowStretch(5, 1);
        lay->setColumnStretch(1, 1);
    }
    tabParametry->addTab(wyglad, QStringLiteral("&Wygląd"));

    // "&Aplikacja"
    auto *aplikacja = new QWidget;
    cmbOknoStart = new WolCombo;
    chkInstancje = new QCheckBox(QStringLiteral("Zezwól na uruchomienie wielu kopii programu"));
    auto *labInstancje = new QLabel(QStringLiteral(
        "(zaznaczenie opcji pozwoli uruchomić równocześnie na jednym komputerze wiele okien programu - "
        "ustawienie niezalecane)"));
    labInstancje->setWordWrap(true);
    chkPopraw2Click = new QCheckBox(
        QStringLiteral("Otwórz okno dokumentu po dwukrotnym kliknięciu na wierszu kartoteki"));
    chkNieZamykaj = new QCheckBox(
        QStringLiteral("Nie zamykaj okna nowego dokumentu po kliknięciu na przycisk Zapisz"));
    chkAutoRefresh = new QCheckBox(QStringLiteral("Automatycznie odśwież dane kartotek i słowników co"));
    updAutoRefresh = new WolUpDown;
    // Zero stands for no automatic refresh: wczytaj shows it as an unchecked box and
    // autoRefreshUstaw sets it when the box is cleared.
    updAutoRefresh->setRange(0, 60);
    updAutoRefresh->setMaxDigits(2);
    cmbBezMapi = new WolCombo;
    {
        auto *lay = new QVBoxLayout(aplikacja);
        auto *start = new QHBoxLayout;
        start->addWidget(podpis(QStringLiteral("Po &uruchomieniu programu otwórz okno"), cmbOknoStart));
        start->addWidget(cmbOknoStart, 1);
        lay->addLayout(start);
        lay->addSpacing(6);
        lay->addWidget(chkInstancje);
        auto *wciecie = new QHBoxLayout;
        wciecie->addSpacing(20);
        wciecie->addWidget(labInstancje, 1);
        lay->addLayout(wciecie);
        lay->addWidget(chkPopraw2Click);
        lay->addWidget(chkNieZamykaj);
        auto *odswiez = new QHBoxLayout;
        odswiez->addWidget(chkAutoRefresh);
        odswiez->addWidget(updAutoRefresh);
        odswiez->addWidget(new QLabel(QStringLiteral("min")));
        odswiez->addStretch();
        lay->addLayout(odswiez);
        lay->addSpacing(6);
        auto *poczta = new QHBoxLayout;
        poczta->addWidget(podpis(QStringLiteral("Uruchom pocztę &elektroniczną używając:"), cmbBezMapi));
        poczta->addWidget(cmbBezMapi, 1);
        lay->addLayout(poczta);
        lay->addStretch();
    }
    tabParametry->addTab(aplikacja, QStringLiteral("&Aplikacja"));

    auto *glowny = new QVBoxLayout(this);
    glowny->addWidget(tabParametry);
    // Enter on a focused button presses it; the buttons keep their own width.
    glowny->addLayout(forms_common::przyciskiOkna(this,
                                                  {{"cmdOK", QStringLiteral("OK"), &cmdOK},
                                                   {"cmdAnuluj", QStringLiteral("Anuluj"), &cmdAnuluj},
                                                   {"cmdZastosuj", QStringLiteral("&Zastosuj"), &cmdZastosuj}},
                                                  {.minimum = 0, .enterNaPrzycisku = true}));
    // Keeps the window at the size its layout asks for, so the user cannot resize it.
    glowny->setSizeConstraint(QLayout::SetFixedSize);

    // Fixed lists.
    cmbBezMapi->addEntry(QStringLiteral("Outlook Express"), QStringLiteral("0"));
    cmbBezMapi->addEntry(QStringLiteral("Inny program pocztowy"), QStringLiteral("1"));
    cmbBezMapi->addEntry(QStringLiteral("Outlook"), QStringLiteral("2"));
    cmbBezMapi->addEntry(QStringLiteral("Outlook 2010"), QStringLiteral("3"));
    czcionkiLista(cmbCzcionkaKartoteki);
    czcionkiLista(cmbCzcionkaSlownika);
    // The screen size is stored as an empty setting; wczytaj maps an empty stored value back to
    // this entry.
    cmbRozmiarMdi->addEntry(QStringLiteral("(rozmiar ekranu)"), kEmpty);
    for (const char *size : {"640x480", "800x600", "1024x768"})
        cmbRozmiarMdi->addEntry(QString::fromLatin1(size), QString::fromLatin1(size));
    OknoStartLista(*cmbOknoStart);

    // Every change enables "&Zastosuj".
    for (const auto &[pole, tekst] : polaFolderow) {
        connect(pole, &WolClick::textChanged, this, &dlgParPakiet::zmiana);
        // The program and archive folders have no title of their own and fall through to the
        // general "Wybierz folder".
        const QString tytul = pole == txtFolderBaza          ? QStringLiteral("Wybierz folder baz danych")
                            : pole == txtFolderRoboczy       ? QStringLiteral("Wybierz folder roboczy")
                            : pole == txtFolderDokumenty     ? QStringLiteral("Wybierz folder dokumentów")
                            : pole == txtFolderPomoc         ? QStringLiteral("Wybierz folder plików pomocy")
                                                             : QStringLiteral("Wybierz folder");
        // The lambda runs long after the constructor's local table is gone, so it holds its own
        // copies of the pointer and the title.
        WolClick *p = pole;
        connect(pole, &WolClick::buttonClicked, this, [this, p, tytul] { przegladaj(p, tytul); });
    }
    for (QCheckBox *box : {chkZapiszPrzyWyjsciu, chkBezLogowania, chkInstancje, chkPopraw2Click, chkNieZamykaj})
        connect(box, &QCheckBox::toggled, this, &dlgParPakiet::zmiana);
    // The cast gives all the elements one type, which a braced list in a range-for needs; the user
    // picker is a class derived from WolCombo.
    for (WolCombo *combo : {static_cast<WolCombo *>(cmbUzytkownik), cmbCzcionkaKartoteki, cmbCzcionkaSlownika,
                            cmbRozmiarMdi, cmbOknoStart, cmbBezMapi})
        connect(combo, &WolCombo::clicked, this, &dlgParPakiet::zmiana);
    connect(clrKolorTla, &WolColor::colorChanged, this, [this] {
        podgladUstaw();
        zmiana();
    });
    connect(chkAutoRefresh, &QCheckBox::toggled, this, [this](bool on) {
        autoRefreshUstaw(on);
        zmiana();
    });
    connect(updAutoRefresh, &QSpinBox::valueChanged, this, &dlgParPakiet::zmiana);

    // The window closes only after a complete save; when Zapisz returns false it stays open with
    // the values entered.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (Zapisz())
            accept();
    });
    // The result is not needed here, because Zapisz reports its own failures and the window stays
    // open either way.
    connect(cmdZastosuj, &QPushButton::clicked, this, [this] { Zapisz(); });
    // Closes without saving, but does not take back what an earlier "Zastosuj" has stored.
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);

    // Comes after the connections, so the handlers also run while values are loaded; m_ladowanie
    // keeps zmiana from treating that as a change by the user.
    wczytaj();
}

// Each step runs in its own try block, so one setting that throws is logged and the rest are still
// loaded.
void dlgParPakiet::wczytaj()
{
    m_ladowanie = true;
    // A control that refuses a value keeps the one it was made with.
    const auto krok = [](const std::function<void()> &f) {
        try {
            f();
        } catch (...) {
            core::ErrorLog(QStringLiteral("dlgParPakiet::wczytaj"));
        }
    };
    krok([&] {
        chkZapiszPrzyWyjsciu->setChecked(odczyt(QStringLiteral("Zapisz przy wyjsciu"), QStringLiteral("0"))
                                          == QLatin1String("1"));
    });
    // The default here is "1", unlike the other boxes read from the store: with nothing stored,
    // several copies are allowed.
    krok([&] { chkInstancje->setChecked(odczyt(QStringLiteral("Instancje"), QStringLiteral("1")) == QLatin1String("1")); });
    krok([&] { cmbBezMapi->setValue(core::BezMapi); });
    krok([&] {
        // Text that is not a number gives 0 and so leaves the refresh off: " 5 " loads as five
        // minutes, "abc" as none.
        const int minuty = core::AutoRefresh.trimmed().toInt();
        chkAutoRefresh->setChecked(minuty > 0);
        // Called directly because the box starts unchecked: setChecked(false) then changes nothing
        // and emits no toggled, and the minutes field would stay enabled.
        autoRefreshUstaw(minuty > 0);
        // Set after autoRefreshUstaw, which can reset the field to 0. The spin box keeps the
        // number within its range, so a stored 90 shows as 60.
        updAutoRefresh->setValue(minuty > 0 ? minuty : 0);
    });
    krok([&] {
        // Kept apart from the combo so that Zapisz can write back a size that the list does not
        // contain.
        m_rozmiarMdi = core::RozmiarMdi;
        cmbRozmiarMdi->setValue(m_rozmiarMdi.isEmpty() ? kEmpty : m_rozmiarMdi);
    });
    krok([&] { chkPopraw2Click->setChecked(core::PoprawDwuklik == QLatin1String("1")); });
    krok([&] { chkNieZamykaj->setChecked(core::NieZamykaj == QLatin1String("1")); });
    krok([&] {
        bool ok = false;
        const qint64 kolor = odczyt(QStringLiteral("Kolor tla"), kKolorDomyslny).trimmed().toLongLong(&ok);
        // Stored text that does not parse as a whole number is replaced by the default colour.
        clrKolorTla->setColorNumber(ok ? kolor : kKolorDomyslny.toLongLong());
    });
    // Called outright, so the preview gets its colour even when setting the number signalled no
    // change.
    podgladUstaw();
    krok([&] {
        // Both copies are taken before either combo is touched, so they hold the stored sizes even
        // if setValue throws.
        m_czcionkaKartoteki = core::RozmiarCzcionkiKartoteki;
        m_czcionkaSlownika = core::RozmiarCzcionkiSlownika;
        cmbCzcionkaKartoteki->setValue(m_czcionkaKartoteki);
        cmbCzcionkaSlownika->setValue(m_czcionkaSlownika);
    });
    // The folders come from core's variables, which Zapisz updates, and not from a fresh read of
    // the store.
    txtFolderBaza->setText(core::FolderBaza);
    txtFolderArchiwum->setText(core::FolderArchiwum);
    txtFolderRoboczy->setText(core::FolderRoboczy);
    txtFolderPomoc->setText(core::FolderPomoc);
    txtFolderDokumenty->setText(core::FolderDokumenty);
    txtFolderPakiet->setText(core::FolderPakiet);
    krok([&] { cmbUzytkownik->wypelnij(m_baza); });
    // Follows the filling of the list, so that only an identifier really absent from this database
    // is marked as such. With nothing stored, "(brak)" is selected.
    krok([&] { cmbUzytkownik->ustaw(odczyt(QStringLiteral("Uzytkownik"), QString())); });
    krok([&] { chkBezLogowania->setChecked(odczyt(core::kBezOknaLogowania, QStringLiteral("0")) == QLatin1String("1")); });
    krok([&] {
        m_oknoStart = odczyt(QStringLiteral("Okno start"), QString());
        cmbOknoStart->setValue(m_oknoStart.isEmpty() ? kEmpty : m_oknoStart);
    });
    tabParametry->setCurrentIndex(0);
    // "Zastosuj" is disabled while the flag is still up; changes are counted from the next line
    // on.
    cmdZastosuj->setEnabled(false);
    m_ladowanie = false;
}

void dlgParPakiet::zmiana()
{
    if (!m_ladowanie)
        cmdZastosuj->setEnabled(true);
}

// Only the number of minutes is saved, not the state of the box, so switching off has to bring the
// number to 0 for the setting to be stored as off.
void dlgParPakiet::autoRefreshUstaw(bool wlaczone)
{
    forms_common::ControlEnable(updAutoRefresh, wlaczone);
    if (!wlaczone)
        updAutoRefresh->setValue(0);
}

void dlgParPakiet::podgladUstaw()
{
    const qint64 kolor = clrKolorTla->colorNumber();
    QPalette p = txtPodglad->palette();
    // The automatic colour becomes the dialog's own active field background; other numbers are
    // converted by SystemColor.
    const QColor tlo = kolor == WolColor::kAutomatic ? palette().color(QPalette::Active, QPalette::Base)
                                                     : forms_common::SystemColor(kolor);
    // All three groups are set, so the preview keeps its colour when the window loses activation.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, tlo);
    txtPodglad->setPalette(p);
}

void dlgParPakiet::przegladaj(WolClick *pole, const QString &tytul)
{
    // The working directory is remembered and put back after the folder window, so browsing cannot
    // change how the program resolves relative paths.
    const QString katalog = QDir::currentPath();
    QString start = pole->text();
    const QString wybrany = forms_common::FolderBrowse(this, tytul, start);
    // An empty result means that no folder was chosen, and the field keeps its text.
    if (!wybrany.isEmpty())
        pole->setText(wybrany);
    QDir::setCurrent(katalog);
    zmiana();
}

// An empty field is accepted, so a folder may be left unset; other text must name an existing
// directory that can be read. Write access is not tested.
bool dlgParPakiet::FolderIstnieje(const QString &folder)
{
    if (folder.isEmpty())
        return true;
    const QFileInfo info(QDir::fromNativeSeparators(folder));
    return info.isDir() && info.isReadable();
}

// Returns true only when every step has passed. The writes are not one transaction: a failure
// midway leaves the earlier settings stored and core's variables partly updated. New checks that
// can refuse the input belong before the first zapisz.
bool dlgParPakiet::Zapisz()
{
    // Released by hand before each message and, on success, before the grids are refreshed.
    core::Klepsydra klepsydra;
    try {
        // The folders first: one that does not exist stops the save before
        // anything is written, so a refused save leaves the settings as they were.
        const std::pair<WolClick *, const char *> foldery[] = {
            {txtFolderPakiet, "Błędny folder programu."},
            {txtFolderBaza, "Błędny folder bazy."},
            {txtFolderArchiwum, "Błędny folder archiwum."},
            {txtFolderRoboczy, "Błędny folder roboczy."},
            {txtFolderDokumenty, "Błędny folder dokumentów."},
            {txtFolderPomoc, "Błędny folder plików pomocy."},
        };
        for (const auto &[pole, blad] : foldery) {
            if (FolderIstnieje(pole->text()))
                continue;
            klepsydra.zwolnij();
            core::Komunikat(this, core::MessageBox::Warning, QStringLiteral("Błąd zapisu folderu"),
                            QString::fromUtf8(blad)
                                + QStringLiteral(" Wprowadź istniejący folder i spróbuj ponownie."));
            // Brings the folder tab to the front first, so that the field about to get the focus
            // is visible.
            tabParametry->setCurrentIndex(1);
            pole->lineEdit()->setFocus();
            return false;
        }

        const QString kolor = QString::number(clrKolorTla->colorNumber());
        zapisz(QStringLiteral("Kolor tla"), kolor);
        // Changed only after the store has taken the value, since zapisz throws otherwise.
        core::KolorTla = kolor;

        const QString zapiszPrzyWyjsciu = flaga(chkZapiszPrzyWyjsciu);
        // The fallback here is core's current value; the font, window size and start window combos
        // use the copies taken by wczytaj.
        const QString bezMapi = wartoscCombo(cmbBezMapi, core::BezMapi);
        const QString popraw = flaga(chkPopraw2Click);
        const QString nieZamykaj = flaga(chkNieZamykaj);
        const QString minuty = QString::number(updAutoRefresh->value());
        const QString kartoteki = wartoscCombo(cmbCzcionkaKartoteki, m_czcionkaKartoteki);
        const QString slownika = wartoscCombo(cmbCzcionkaSlownika, m_czcionkaSlownika);
        zapisz(QStringLiteral("Zapisz przy wyjsciu"), zapiszPrzyWyjsciu);
        zapisz(QStringLiteral("Instancje"), flaga(chkInstancje));
        zapisz(QStringLiteral("Bez MAPI"), bezMapi);
        zapisz(QStringLiteral("Popraw2Click"), popraw);
        zapisz(QStringLiteral("Nie zamykaj"), nieZamykaj);
        zapisz(QStringLiteral("Auto Refresh"), minuty);
        zapisz(QStringLiteral("Rozmiar czcionki kartoteki"), kartoteki);
        zapisz(QStringLiteral("Rozmiar czcionki slownika"), slownika);
        // The exit reads the key, the cache keeps the same value.
        core::RegParProgSave(QStringLiteral("Zapisz przy wyjsciu"), zapiszPrzyWyjsciu);

        // These have to be set before RegPakietKeySave, because the check after it compares the
        // stored folders with these variables.
        core::FolderBaza = txtFolderBaza->text();
        core::FolderArchiwum = txtFolderArchiwum->text();
        core::FolderRoboczy = txtFolderRoboczy->text();
        core::FolderDokumenty = txtFolderDokumenty->text();
        core::FolderPomoc = txtFolderPomoc->text();
        core::FolderPakiet = txtFolderPakiet->text();
        core::PoprawDwuklik = popraw;
        core::NieZamykaj = nieZamykaj;
        core::BezMapi = bezMapi;
        core::AutoRefresh = minuty;
        core::RozmiarCzcionkiKartoteki = kartoteki;
        core::RozmiarCzcionkiSlownika = slownika;
        const QString rozmiar = wartoscCombo(cmbRozmiarMdi, m_rozmiarMdi);
        core::RozmiarMdi = rozmiar;

        core::RegPakietKeySave();
        zapisPrzyjety();
        // The folder writes report nothing of their own: read them back.
        const std::pair<const char *, const QString *> zapisane[] = {
            {"Folder baza", &core::FolderBaza},         {"Folder archiwum", &core::FolderArchiwum},
            {"Folder roboczy", &core::FolderRoboczy},   {"Folder pomoc", &core::FolderPomoc},
            {"Folder dokumenty", &core::FolderDokumenty}, {"Folder raport", &core::FolderRaport},
            {"Folder pakiet", &core::FolderPakiet},
        };
        // The folders are checked under both keys, seven names in each, so 14 reads when all is
        // well. "Folder raport" is included though it has no field in this window. Only text is
        // compared, so a missing value equals an empty folder.
        for (const QString &klucz : {core::ProgramKluczBiezacy(), core::kKluczPakiet})
            for (const auto &[nazwa, wartosc] : zapisane)
                if (core::RegValueQuery(klucz, QString::fromLatin1(nazwa)).toString() != *wartosc)
                    throw UstawienieNiezapisane{QStringLiteral("Nie udało się zapisać ustawienia „%1” w ustawieniach "
                                                               "programu.")
                                                    .arg(QString::fromLatin1(nazwa))};

        const QString uzytkownik = cmbUzytkownik->wybrany();
        // The value saved now becomes the fallback for the next press of "Zastosuj" in the same
        // window.
        m_oknoStart = wartoscCombo(cmbOknoStart, m_oknoStart);
        zapisz(QStringLiteral("Uzytkownik"), uzytkownik);
        zapisz(core::kBezOknaLogowania, flaga(chkBezLogowania));
        zapisz(QStringLiteral("Okno start"), m_oknoStart);
        zapisz(QStringLiteral("Rozmiar MDI"), rozmiar);
        // These copies change only after all the writes have passed, so until then they still hold
        // the values from the last load or complete save.
        m_rozmiarMdi = rozmiar;
        m_czcionkaKartoteki = kartoteki;
        m_czcionkaSlownika = slownika;

        // Both callbacks are optional and an empty one is skipped. They run after the writes, so a
        // refused save does not change the running program through them.
        if (m_skutki.helpFileSet)
            m_skutki.helpFileSet();
        // Receives whole minutes, with 0 when automatic refresh is off.
        if (m_skutki.autoRefreshSet)
            m_skutki.autoRefreshSet(minuty.toInt());
        // Not reached by a failed save, so "Zastosuj" stays enabled for another try.
        cmdZastosuj->setEnabled(false);
        forms_common::MdiSizeSet(rozmiar);
        klepsydra.zwolnij();
        forms_common::KarGridRefreshAll();
        return true;
    } catch (const UstawienieNiezapisane &e) {
        // Said here, in the window whose values the user keeps for another
        // try; what was written before stays written.
        klepsydra.zwolnij();
        core::Komunikat(this, core::MessageBox::Warning, kTytul,
                        e.tekst + QStringLiteral(" Ustawienia nie zostały zapisane w całości; okno zachowuje "
                                                 "wprowadzone wartości. Zwolnij miejsce na dysku albo sprawdź "
                                                 "prawo zapisu w tym folderze i spróbuj ponownie."));
        // Keeps the OK handler from closing the window.
        return false;
    } catch (...) {
        // Takes exceptions other than a refused setting; they go to the general error report, and
        // the window stays open as well.
        klepsydra.zwolnij();
        core::ErrorReport(kTytul + QStringLiteral(":Zapisz"));
        return false;
    }
}

} // namespace admin
