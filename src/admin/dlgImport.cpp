/*
 * Runs a two-step import of a delimited text file into the contractors' dictionary: a simulation
 * first parses the file into m_symulacja, then the import writes the rows held there, without
 * reading the file again. m_symulacja links the steps: the grid and the list of left-out lines are
 * drawn from it, and a new simulation replaces it. Both steps run inside pracuj, which sets m_trwa
 * for their duration so that neither starts twice and the dialog does not close beneath them. The
 * Import button unlocks after a simulation that ended without refusal, error or interruption.
 */
#include "admin/dlgImport.h"

#include "core/errorreport.h"
#include "core/logowanie.h"
#include "core/rozmowa.h"
#include "forms_common/list/pasma.h"
#include "forms_common/polaformularza.h"
#include "forms_common/windows/dlugapraca.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/db/database.h"

#include <QAbstractListModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace admin {

using forms_common::etykieta;

namespace {

// Serves as the window title, as the title of the message boxes and as the prefix of the source
// names given to core::ErrorReport, so a change here alters the reported names too.
const QString kTytul = QStringLiteral("Import danych słownikowych");

// The lines not imported, read from the simulation as the list shows them:
// a file may leave out every one of its 100,000 lines (a wrong separator).
class OdrzuconeModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Takes the rows by value, so a caller that moves its vector in hands over a long list without
    // copying it.
    void ustaw(std::vector<OdrzuconyWiersz> wiersze)
    {
        // The swap has to happen between the two reset calls: they make attached views drop
        // indexes and row counts that belong to the old vector.
        beginResetModel();
        m_wiersze = std::move(wiersze);
        endResetModel();
    }
    // A flat list has rows under the invalid root index only; a valid parent is one of the rows
    // and has no children.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_wiersze.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The row is compared with the current vector, so an index kept from a longer, earlier
        // list yields an empty value instead of a read past the end.
        if (role != Qt::DisplayRole || !index.isValid() || std::size_t(index.row()) >= m_wiersze.size())
            return {};
        const OdrzuconyWiersz &w = m_wiersze[std::size_t(index.row())];
        // The reason is filled in last, so a percent sign followed by a digit inside it is not
        // taken for a placeholder.
        return QStringLiteral("Wiersz %1: %2").arg(w.linia).arg(w.powod);
    }

private:
    std::vector<OdrzuconyWiersz> m_wiersze;
};

QLabel *uwaga(const QString &tekst, QWidget *parent)
{
    auto *l = new QLabel(tekst, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

// The order matters: zbuduj creates cmdAnuluj, which DokLoad receives, and the combos that
// slowniki fills.
dlgImport::dlgImport(QWidget *parent)
    : DokOkno(QStringLiteral("dlgImport"), kTytul, Rodzaj::Dialog, parent)
{
    zbuduj();
    setPytanieZamkniecia(false);
    DokLoad(nullptr, cmdAnuluj);
    slowniki();
}

// Builds the controls first and connects them last, because the buttons and boxes being connected
// are created in different tab builders and, for cmdImport and cmdAnuluj, by przyciskiOkna through
// the addresses passed to it.
void dlgImport::zbuduj()
{
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto *root = new QVBoxLayout(this);
    zbudujPlik(root);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    zbudujUwagi();
    zbudujParametry();
    zbudujSymulacja();
    root->addWidget(SSTab1, 1);

    cbUsun = new QCheckBox(QStringLiteral("Usuń dane ze słownika przed importem"), this);
    cbUsun->setObjectName(QStringLiteral("cbUsun"));
    // Matches the initial state of cbRoznice, which starts checked; roznice keeps the two boxes in
    // step from then on.
    cbUsun->setEnabled(false);
    // No default button: Enter starts no import.
    root->addLayout(forms_common::przyciskiOkna(this,
                                                {{"cmdImport", QStringLiteral("Importuj"), &cmdImport},
                                                 {"cmdAnuluj", QStringLiteral("Anuluj"), &cmdAnuluj}},
                                                {.minimum = 0, .domyslny = false, .zLewej = cbUsun}));
    cmdImport->setEnabled(false);
    resize(760, 520);

    connect(cmdPrzegladaj, &QPushButton::clicked, this, [this] {
        const QString plik = rozmowa().plikWybierz(
            QStringLiteral("Wskaż plik importowanych danych"), QString(), false,
            {QStringLiteral("Pliki csv (*.csv);;Pliki tekstowe (*.txt);;Wszystkie pliki (*)"),
             core::RodzajFolderu::Dokumenty});
        // An empty result leaves the path already typed in place.
        if (!plik.isEmpty())
            txtPlik->setText(plik);
    });
    connect(cmdSymulacja, &QPushButton::clicked, this, &dlgImport::SymulacjaImportu);
    // "Przerwij" works through the long work's hold (pracuj).
    connect(cmdImport, &QPushButton::clicked, this, &dlgImport::Importuj);
    // QCheckBox emits clicked for the user's action but not for setChecked in code, so code that
    // changes the box itself has to call roznice as well.
    connect(cbRoznice, &QCheckBox::clicked, this, &dlgImport::roznice);
}

// The dictionary, the file, its separator and encoding.
void dlgImport::zbudujPlik(QVBoxLayout *root)
{
    auto *gora = new QGridLayout;
    cmbSlownik = new QComboBox(this);
    cmbSlownik->setObjectName(QStringLiteral("cmbSlownik"));
    cmbSlownik->addItem(QStringLiteral("Kontrahenci"), QStringLiteral("swkon"));
    txtPlik = new QLineEdit(this);
    txtPlik->setObjectName(QStringLiteral("txtPlik"));
    cmdPrzegladaj = new QPushButton(QStringLiteral("Przeglądaj..."), this);
    cmdPrzegladaj->setObjectName(QStringLiteral("cmdPrzegladaj"));
    gora->addWidget(etykieta(QStringLiteral("Słownik"), cmbSlownik), 0, 0);
    gora->addWidget(cmbSlownik, 0, 1);
    gora->addWidget(etykieta(QStringLiteral("Plik tekstowy (txt, csv)"), txtPlik), 1, 0);
    gora->addWidget(txtPlik, 1, 1);
    gora->addWidget(cmdPrzegladaj, 1, 2);
    auto *sep = new QHBoxLayout;
    rbPrzecinek = new QRadioButton(QStringLiteral("Przecinek"), this);
    rbSrednik = new QRadioButton(QStringLiteral("Średnik"), this);
    rbTabulator = new QRadioButton(QStringLiteral("Tabulator"), this);
    rbInny = new QRadioButton(QStringLiteral("Inny:"), this);
    // The group is exclusive by default: checking one button clears the other three, so separator
    // can test them one after another.
    auto *grupa = new QButtonGroup(this);
    for (QRadioButton *r : {rbPrzecinek, rbSrednik, rbTabulator, rbInny}) {
        grupa->addButton(r);
        sep->addWidget(r);
    }
    txtSeparator = new QLineEdit(this);
    txtSeparator->setObjectName(QStringLiteral("txtSeparator"));
    txtSeparator->setMaximumWidth(50);
    sep->addWidget(txtSeparator);
    sep->addSpacing(16);
    cmbKodowanie = new QComboBox(this);
    cmbKodowanie->setObjectName(QStringLiteral("cmbKodowanie"));
    // The item data carries the Kodowanie value as an int, which SymulacjaImportu casts back. The
    // first item added becomes the current one, so detection is the initial choice.
    cmbKodowanie->addItem(QStringLiteral("Windows-1250 (UTF-8 i UTF-16 rozpoznawane)"), int(Kodowanie::Wykryj));
    cmbKodowanie->addItem(QStringLiteral("Windows-1250"), int(Kodowanie::Cp1250));
    cmbKodowanie->addItem(QStringLiteral("UTF-8"), int(Kodowanie::Utf8));
    sep->addWidget(etykieta(QStringLiteral("Kodowanie:"), cmbKodowanie));
    sep->addWidget(cmbKodowanie);
    sep->addStretch(1);
    gora->addWidget(new QLabel(QStringLiteral("Separator:"), this), 2, 0);
    gora->addLayout(sep, 2, 1, 1, 2);
    gora->setColumnStretch(1, 1);
    root->addLayout(gora);
    rbPrzecinek->setChecked(true);
}

// The tab "Uwagi - Przygotowanie pliku".
void dlgImport::zbudujUwagi()
{
    auto *tUwagi = new QWidget;
    auto *u = new QVBoxLayout(tUwagi);
    u->addWidget(uwaga(QStringLiteral("1. Program importuje dane wyłącznie z plików tekstowych. Jedna linia (wiersz) w "
                                      "pliku tekstowym odpowiada jednemu rekordowi importowanych danych. Dane w wierszu "
                                      "oddzielone są dowolnym znakiem (separatorem). Pole ujęte w cudzysłów może "
                                      "zawierać separator. Pliki w kodowaniu UTF-8 i UTF-16 są rozpoznawane "
                                      "samoczynnie."),
                       tUwagi));
    u->addWidget(uwaga(QStringLiteral("2. Karta Parametry, zawiera dane powiązane relacją z danymi słownikowymi. Dane te "
                                      "muszą być wprowadzone do odpowiednich słownikow przed importem. Jeżeli importowane "
                                      "dane wymagają różnych ustawień parametrów to import należy przeprowadzić porcjami, "
                                      "ustawiając parametry oddzielnie dla każdej porcji danych."),
                       tUwagi));
    u->addWidget(uwaga(QStringLiteral("3. Kolejność kolumn w importowanym pliku musi odpowiadać kolejności kolumn w "
                                      "tablicy symulacji (karta: Symulacja - Import). W nawiasach kwadratowych, w "
                                      "nagłówkach kolumn podana została maksymalna długość danych. Dane o większej "
                                      "długości zostaną obcięte. Kolumny oznaczone gwiazdką muszą zawierać dane. "),
                       tUwagi));
    u->addWidget(uwaga(QStringLiteral("4. Przed importem danych musi zostać przeprowadzona symulacja. Tablica symulacji "
                                      "zawiera dane, które zostaną umieszczone w słowniku. Przejście symulacji bez błędów "
                                      "odblokowuje przycisk Importuj."),
                       tUwagi));
    u->addStretch(1);
    SSTab1->addTab(tUwagi, QStringLiteral("Uwagi - Przygotowanie pliku"));
}

// The tab "Parametry importu".
void dlgImport::zbudujParametry()
{
    auto *tParam = new QWidget;
    auto *pv = new QVBoxLayout(tParam);
    pv->addWidget(new QLabel(QStringLiteral("Powiązane dane z innych słowników lub inne wymagane"), tParam));
    auto *f = new QFormLayout;
    cmbGrupa = new QComboBox(tParam);
    cmbGrupa->setObjectName(QStringLiteral("cmbGrupa"));
    cmbForma = new QComboBox(tParam);
    cmbForma->setObjectName(QStringLiteral("cmbForma"));
    cmbIdentyfikator = new QComboBox(tParam);
    cmbIdentyfikator->setObjectName(QStringLiteral("cmbIdentyfikator"));
    f->addRow(QStringLiteral("Grupa kontrahentów"), cmbGrupa);
    f->addRow(QStringLiteral("Preferowana forma płatności"), cmbForma);
    f->addRow(QStringLiteral("Identyfikator"), cmbIdentyfikator);
    pv->addLayout(f);
    cbRoznice = new QCheckBox(
        QStringLiteral("Importuj tylko różnice (rekordy o numerach zewnętrznych nie występujących w słowniku)"), tParam);
    cbRoznice->setObjectName(QStringLiteral("cbRoznice"));
    cbRoznice->setChecked(true);
    pv->addWidget(cbRoznice);
    pv->addStretch(1);
    SSTab1->addTab(tParam, QStringLiteral("Parametry importu"));
}

// The tab "Symulacja - Import".
void dlgImport::zbudujSymulacja()
{
    auto *tSym = new QWidget;
    auto *sv = new QVBoxLayout(tSym);
    // Column 0 is for the row number, so field c of a row sits in column c + 1. With c = 0 the
    // value goes to column 1.
    gridSym = new QTableWidget(0, 1 + kPolImportu, tSym);
    gridSym->setObjectName(QStringLiteral("gridSym"));
    // The blank first heading belongs to the number column. The headings from KolumnyImportu
    // follow in their own order, which has to agree with the field order of WierszImportu::pole,
    // since the grid is filled by index.
    QStringList naglowki{QStringLiteral("  ")};
    for (const KolumnaImportu &k : KolumnyImportu())
        naglowki << k.naglowek;
    gridSym->setHorizontalHeaderLabels(naglowki);
    gridSym->verticalHeader()->hide();
    gridSym->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridSym->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The table has no rows yet, so the widths come from the headings; filling the grid later does
    // not resize the columns.
    gridSym->resizeColumnsToContents();
    sv->addWidget(gridSym, 1);
    lstOdrzucone = new QListView(tSym);
    lstOdrzucone->setObjectName(QStringLiteral("lstOdrzucone"));
    // A view does not own its model, hence the view is also given as the parent that deletes it.
    // odrzucone casts this model back without a check, so another model type must not be set here.
    lstOdrzucone->setModel(new OdrzuconeModel(lstOdrzucone));
    // Lets the view measure one item instead of every one, which counts when the list holds a
    // whole large file.
    lstOdrzucone->setUniformItemSizes(true);
    lstOdrzucone->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Room for about five lines of text plus 8 pixels; longer lists scroll.
    lstOdrzucone->setMaximumHeight(5 * lstOdrzucone->fontMetrics().height() + 8);
    labOdrzucone = etykieta("labOdrzucone", QStringLiteral("Wiersze pliku, które nie zostaną zaimportowane:"),
                            lstOdrzucone);
    sv->addWidget(labOdrzucone);
    sv->addWidget(lstOdrzucone);
    labOdrzucone->hide();
    lstOdrzucone->hide();
    auto *dolSym = new QHBoxLayout;
    labLicznik = new QLabel(tSym);
    labLicznik->setObjectName(QStringLiteral("labLicznik"));
    cmdStop = new QPushButton(QStringLiteral("Przerwij"), tSym);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdStop->setEnabled(false);
    cmdSymulacja = new QPushButton(QStringLiteral("Symuluj import danych"), tSym);
    cmdSymulacja->setObjectName(QStringLiteral("cmdSymulacja"));
    dolSym->addWidget(labLicznik, 1);
    dolSym->addWidget(cmdStop);
    dolSym->addWidget(cmdSymulacja);
    sv->addLayout(dolSym);
    SSTab1->addTab(tSym, QStringLiteral("Symulacja - Import"));
}

// Fills the three parameter combos. The fixed entries are added before the database is tested, so
// without a database the form and identifier combos still offer their built-in choices while the
// group combo stays empty. A failing query is reported, and what was loaded before it remains.
void dlgImport::slowniki()
{
    BazaOdczytuUstaw();
    platform::db::Database *baza = db();
    cmbGrupa->clear();
    cmbForma->clear();
    cmbIdentyfikator->clear();
    // The null data of this entry is what Importuj passes on as the payment form when none is
    // chosen; the identifier works the same way.
    cmbForma->addItem(QStringLiteral("(brak)"), QVariant());
    cmbIdentyfikator->addItem(QStringLiteral("(brak)"), QVariant());
    for (const char *k : {"NIP", "Regon", "PESEL"})
        cmbIdentyfikator->addItem(QString::fromLatin1(k), QString::fromLatin1(k));
    if (!baza)
        return;
    try {
        // Column 0, the key, becomes the item data that the import receives; column 1, the name,
        // is the text shown.
        platform::db::Cursor g = baza->cursor(QStringLiteral("SELECT Indgko, Nazwa FROM swgko ORDER BY Nazwa"));
        while (g.next())
            cmbGrupa->addItem(g.value(1).toString(), g.value(0));
        platform::db::Cursor f = baza->cursor(QStringLiteral("SELECT Indfpl, Nazwa FROM swfpl ORDER BY Nazwa"));
        while (f.next())
            cmbForma->addItem(f.value(1).toString(), f.value(0));
    } catch (...) {
        core::ErrorReport(kTytul + QStringLiteral(":SlownikImportuUstaw"));
    }
    // Adding the first item to an empty combo selects it. Clearing the selection makes the user
    // choose a group, since Importuj stops when there is none.
    cmbGrupa->setCurrentIndex(-1);
}

// Keeps "differences only" and "delete first" from being on together. The simulation leaves out
// rows already in the dictionary, so deleting the dictionary before such an import would lose them
// with nothing to put back.
void dlgImport::roznice()
{
    if (cbRoznice->isChecked())
        cbUsun->setChecked(false);
    cbUsun->setEnabled(!cbRoznice->isChecked());
}

// Returns the chosen separator. The result can be empty only when rbInny is checked with no text,
// and SymulacjaImportu refuses that case. The typed text is returned untrimmed, so a space counts
// as a separator.
QString dlgImport::separator() const
{
    if (rbSrednik->isChecked())
        return QStringLiteral(";");
    if (rbTabulator->isChecked())
        return QStringLiteral("\t");
    if (rbInny->isChecked())
        return txtSeparator->text();
    return QStringLiteral(",");
}

// The simulation and the import are long work (forms_common::DlugaPraca):
// input given meanwhile is dropped, and every way out of the dialog stops
// the work: "Przerwij" and Esc, and "Anuluj" and the close box, which then
// close the dialog once the work has ended.
void dlgImport::pracuj(const QString &opis, const std::function<void(forms_common::DlugaPraca &)> &praca)
{
    // No guard object resets this flag. Both callers catch exceptions inside their own lambda; one
    // that escaped praca would leave the flag set, and then Esc, the simulation and the import
    // would all be ignored.
    m_trwa = true;
    cmdStop->setEnabled(true);
    bool wyjscie = false;
    {
        // The inner block ends the DlugaPraca before the dialog may close, so the request to leave
        // is copied out of it first.
        forms_common::DlugaPraca p(opis, true);
        p.oknoPracy(this, {cmdAnuluj}, {cmdStop});
        praca(p);
        wyjscie = p.wyjscie();
    }
    m_trwa = false;
    cmdStop->setEnabled(false);
    if (wyjscie)
        DokOkno::reject();
}

// Shows the same text in the dialog and in the long work's progress, for example "Import, zapisano
// wierszy: 250" for ile = 250. The result of krok goes back through the callback to the routine
// that processes the rows, so it must not be dropped.
bool dlgImport::postep(forms_common::DlugaPraca &praca, const QString &co, int ile, int wszystkie)
{
    labLicznik->setText(co + QString::number(ile));
    return praca.krok(ile, wszystkie, co + QString::number(ile));
}

// Ignored while work runs, because the running lambda still writes to the grid and the labels.
// pracuj calls the base version itself once the work is over.
void dlgImport::reject()
{
    // Esc meets the long work's hold while the work runs, which stops it.
    if (!m_trwa)
        DokOkno::reject();
}

// Checks the separator, the path, the database and the opening of the file before touching any
// result. A refusal up to that point therefore leaves the previous simulation, its grid and the
// state of the Import button as they were.
void dlgImport::SymulacjaImportu()
{
    if (m_trwa)
        return;
    core::Rozmowa &ask = rozmowa();
    const QString sep = separator();
    if (sep.isEmpty()) {
        ask.komunikat(core::MessageBox::Information, kTytul,
                      QStringLiteral("Nieokreślany separator danych pliku importu. Wskaż separator i spróbuj ponownie"));
        txtSeparator->setFocus();
        return;
    }
    const QString plik = txtPlik->text();
    // isFile also turns down a folder, which merely exists.
    if (plik.isEmpty() || !QFileInfo(plik).isFile()) {
        ask.komunikat(core::MessageBox::Information, kTytul,
                      QStringLiteral("Brak pliku importu. Wskaż plik z danymi do importu i spróbuj ponownie"));
        txtPlik->setFocus();
        return;
    }
    platform::db::Database *baza = db();
    if (!baza)
        return;
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly)) {
        ask.komunikat(core::MessageBox::Warning, kTytul,
                      QStringLiteral("Nie można odczytać pliku %1 (%2).").arg(plik, f.errorString()));
        return;
    }
    // From here the old result is gone: the button is locked and m_symulacja emptied before the
    // work starts, so a run that fails cannot leave earlier rows ready to import. odrzucone reads
    // m_symulacja and so has to follow its clearing.
    cmdImport->setEnabled(false);
    m_symulacja = {};
    gridSym->setRowCount(0);
    odrzucone();
    cmdSymulacja->setEnabled(false);
    // Set to true at the very end of the try block, so each exception path leaves the import
    // locked.
    bool udana = false;
    pracuj(QStringLiteral("Symulacja importu"), [&](forms_common::DlugaPraca &praca) {
        try {
            const QString tekst = TekstPliku(f.readAll(), Kodowanie(cmbKodowanie->currentData().toInt()));
            // The namespace qualifier is needed: inside this method the plain name would find the
            // member of the same name, not the free function.
            m_symulacja = admin::SymulacjaImportu(*baza, tekst, sep, cbRoznice->isChecked(), [&](int ile) {
                // The number of lines is not known in advance, so the total is given as 0.
                return postep(praca, QStringLiteral("Symulacja importu, wiersz: "), ile, 0);
            });
            // The grid is a preview of at most kPodglad rows, which keeps the number of table
            // items bounded. The import still uses the whole of m_symulacja.wiersze.
            const int pokaz = int(std::min<std::size_t>(m_symulacja.wiersze.size(), kPodglad));
            gridSym->setRowCount(pokaz);
            for (int r = 0; r < pokaz; ++r) {
                const WierszImportu &w = m_symulacja.wiersze[std::size_t(r)];
                // The grid numbers the rows it takes, 1 to n; the file's line
                // (which the rejected rows name) is the number's tip.
                auto *numer = new QTableWidgetItem(QString::number(r + 1));
                numer->setToolTip(QStringLiteral("Wiersz pliku: %1").arg(w.linia));
                gridSym->setItem(r, 0, numer);
                for (int c = 0; c < kPolImportu; ++c)
                    gridSym->setItem(r, c + 1, new QTableWidgetItem(w.pole(c)));
            }
            odrzucone();
            // With 120 rows to import, all shown, 3 rejected and 5 already present, the text
            // becomes "Wierszy do importu: 120, odrzuconych: 3, pominiętych (już w słowniku): 5".
            // Parts with a zero count are left out.
            QString opis = QStringLiteral("Wierszy do importu: %1").arg(m_symulacja.wiersze.size());
            if (std::size_t(pokaz) < m_symulacja.wiersze.size())
                opis += QStringLiteral(" (pokazano pierwsze %1)").arg(pokaz);
            if (!m_symulacja.odrzucone.empty())
                opis += QStringLiteral(", odrzuconych: %1").arg(m_symulacja.odrzucone.size());
            if (!m_symulacja.pominiete.empty())
                opis += QStringLiteral(", pominiętych (już w słowniku): %1").arg(m_symulacja.pominiete.size());
            if (m_symulacja.przerwana)
                opis = QStringLiteral("Symulacja przerwana. ") + opis;
            labLicznik->setText(opis);
            praca.koniec(opis + QLatin1Char('.'));
            // An interrupted run still shows the rows it reached, but they are an incomplete set
            // and do not unlock the import.
            udana = !m_symulacja.przerwana;
        } catch (const ImportOdmowa &e) {
            // A refusal carries its own text for the user, so it is shown as a message and not
            // sent to the error report as the unexpected exceptions below are.
            labLicznik->clear();
            praca.koniec(QString());
            ask.komunikat(core::MessageBox::Warning, kTytul, e.komunikat);
        } catch (...) {
            praca.koniec(QString());
            core::ErrorReport(kTytul + QStringLiteral(":SymulacjaImportu"));
        }
    });
    cmdSymulacja->setEnabled(true);
    cmdImport->setEnabled(udana);
    roznice();
}

void dlgImport::odrzucone()
{
    std::vector<OdrzuconyWiersz> wiersze = NiezaimportowaneWiersze(m_symulacja);
    // Read before the vector is moved into the model, after which its content can no longer be
    // relied on.
    const bool sa = !wiersze.empty();
    static_cast<OdrzuconeModel *>(lstOdrzucone->model())->ustaw(std::move(wiersze));
    labOdrzucone->setVisible(sa);
    lstOdrzucone->setVisible(sa);
}

// Writes the simulated rows after one confirmation, or two when the dictionary is to be emptied
// first. Returning before the button is disabled costs nothing: the simulation stays valid and the
// user can correct the parameters and try again.
void dlgImport::Importuj()
{
    core::Rozmowa &ask = rozmowa();
    platform::db::Database *baza = BazaZapisu(QStringLiteral("danych importu"));
    if (!baza || m_trwa)
        return;
    if (!ask.pytanie(core::MessageBox::Question, kTytul,
                     QStringLiteral("Dane z tablicy symulacji zostaną wczytane do słownika: ") + cmbSlownik->currentText()
                         + QStringLiteral(". Wczytać dane?"),
                     false))
        return;
    ParametryImportu p;
    // No selection gives a null value, which the test below turns into a request to set the
    // parameters. The form and the identifier may be null, as "(brak)" stands for that.
    p.grupa = cmbGrupa->currentIndex() >= 0 ? cmbGrupa->currentData() : QVariant();
    p.forma = cmbForma->currentData();
    p.symIde = cmbIdentyfikator->currentData();
    p.uzytkownik = core::UzytkownikId;
    p.usunWszystkie = cbUsun->isChecked();
    if (p.grupa.isNull()) {
        ask.komunikat(core::MessageBox::Information, kTytul,
                      QStringLiteral("Ustaw parametry importu i spróbuj ponownie. Jeżeli pole jest puste zdefiniuj "
                                     "parametry w odpowiednim słowniku."));
        return;
    }
    if (p.usunWszystkie
        && !ask.pytanie(core::MessageBox::Question, kTytul,
                        QStringLiteral("Usunąć przed importem dane ze słownika: ") + cmbSlownik->currentText()
                            + QStringLiteral("?"),
                        false))
        return;
    // Stays disabled after a successful import, so the same rows cannot be written twice without a
    // new simulation; the failure branch below enables it again.
    cmdImport->setEnabled(false);
    // -1 means that the import did not return a count. 0 could not serve, since it is a possible
    // result.
    int zapisane = -1;
    QString odmowa;
    pracuj(QStringLiteral("Import kontrahentów"), [&](forms_common::DlugaPraca &praca) {
        try {
            zapisane = ImportKontrahentow(*baza, m_symulacja.wiersze, p, [&](int ile) {
                return postep(praca, QStringLiteral("Import, zapisano wierszy: "), ile,
                              int(m_symulacja.wiersze.size()));
            });
            praca.koniec(QStringLiteral("Zaimportowano kontrahentów: %1.").arg(zapisane));
        } catch (const ImportOdmowa &e) {
            // Kept for after the work: the message then appears once pracuj has finished, and not
            // at all if the user has left the dialog.
            odmowa = e.komunikat;
            praca.koniec(QString());
        } catch (...) {
            praca.koniec(QString());
            core::ErrorReport(kTytul + QStringLiteral(":ImportKontrahentow"));
        }
    });
    if (!isVisible()) {
        // The user left the dialog during the import, which stopped it.
        return;
    }
    // Reached when ImportKontrahentow threw. A refusal shows its own text; other exceptions were
    // already reported inside the lambda, so a general message follows here.
    if (zapisane < 0) {
        cmdImport->setEnabled(true);
        if (!odmowa.isEmpty())
            ask.komunikat(core::MessageBox::Warning, kTytul, odmowa);
        else
            ask.komunikat(core::MessageBox::Warning, kTytul,
                          QStringLiteral("Import nie został wykonany. Żaden kontrahent nie został zapisany."));
        labLicznik->clear();
        return;
    }
    labLicznik->setText(QStringLiteral("Zaimportowano kontrahentów: %1").arg(zapisane));
    ask.komunikat(core::MessageBox::Information, kTytul, ImportPodsumowanie(zapisane, m_symulacja));
    // The list window is refreshed only if it is found and offers WndKarRefresh; otherwise the
    // import ends with the summary alone.
    if (QWidget *lista = forms_common::FormFind(QStringLiteral("karSWKON")))
        if (auto *odswiez = forms_common::FormMember<forms_common::WndKarRefresh>(lista))
            odswiez->KarRefresh(false);
}

} // namespace admin
