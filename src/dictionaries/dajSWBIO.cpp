#include "dictionaries/dajSWBIO.h"

#include "core/errorreport.h"
#include "core/kontekst.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "dictionaries/dokSWBIO.h"
#include "dictionaries/pracownik.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/list/pasma.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/controls/wolcombo.h"
#include "platform/db/database.h"

#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace dictionaries {

using platform::controls::WolCombo;

namespace {

const QString kNazwaOkna = QStringLiteral("dajSWBIO");
const QString kTytul = QStringLiteral("Wpisz pracownika (wykonawcę)");

} // namespace

dajSWBIO::dajSWBIO(QWidget *parent)
    : KarOkno(kNazwaOkna, kTytul, Rodzaj::Wybor, parent)
{
    // Band 1: the group, band 2: the NIP, band 3: the name, band 4: the
    // town, band 5: the buttons.
    cmbGrupa = new WolCombo;
    cmbGrupa->setObjectName(QStringLiteral("cmbGrupa"));
    cmbGrupa->setAllowNull(true);
    cmbGrupa->setSource(QStringLiteral("SELECT indgzb, nazwa FROM swgzb ORDER BY nazwa"));
    cmbGrupa->setSlownik(QStringLiteral("SWGZB"));
    cmbGrupa->setMinimumContentsLength(14);
    cmbGrupa->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    txtNIP = new QLineEdit;
    txtNIP->setObjectName(QStringLiteral("txtNIP"));
    txtNazwa = new QLineEdit;
    txtNazwa->setObjectName(QStringLiteral("txtNazwa"));
    txtMiejscowosc = new QLineEdit;
    txtMiejscowosc->setObjectName(QStringLiteral("txtMiejscowosc"));
    // A label beside its box, the bands as narrow as their boxes allow.
    forms_common::PasmaListy pasma(pasek(), {.etykietaNad = false, .calaTresc = false, .przyciskiListy = false});
    pasma.filtry({
        {.etykieta = QStringLiteral("&Grupa"), .kontrolka = cmbGrupa},
        {.etykieta = QStringLiteral("N&IP"), .kontrolka = txtNIP},
        {.etykieta = QStringLiteral("Na&zwisko, imię"), .kontrolka = txtNazwa},
        {.etykieta = QStringLiteral("&Miejscowość"), .kontrolka = txtMiejscowosc, .wiersz = 1},
    });
    pasma.przyciski({{"cmdWybierz", QStringLiteral("Wybierz"), &cmdWybierz},
                     {"cmdNowy", QStringLiteral("&Nowy"), &cmdNowy},
                     {"cmdPopraw", QStringLiteral("&Popraw"), &cmdPopraw},
                     {"cmdWpisz", QStringLiteral("&Wpisz"), &cmdWpisz},
                     {"cmdZamknij", QStringLiteral("Z&amknij"), &cmdZamknij}},
                    {.wiersz = 1});

    connect(cmdWybierz, &QPushButton::clicked, this, &dajSWBIO::cmdWybierz_Click);
    connect(cmdNowy, &QPushButton::clicked, this, &dajSWBIO::cmdNowy_Click);
    connect(cmdPopraw, &QPushButton::clicked, this, &dajSWBIO::cmdPopraw_Click);
    connect(cmdWpisz, &QPushButton::clicked, this, &dajSWBIO::cmdWpisz_Click);
    connect(cmdZamknij, &QPushButton::clicked, this, &QWidget::close);
    // Choosing a group applies it at once.
    connect(cmbGrupa, &WolCombo::userEdited, this, &dajSWBIO::cmdWybierz_Click);

    KarKlawisze({.pierwszyFiltr = cmbGrupa, .wybierz = cmdWybierz, .polaWybierz = {txtNIP, txtNazwa, txtMiejscowosc}});

    zaladuj();
    KarLoad();
    sledzWiersz();
}

dajSWBIO::~dajSWBIO() = default;

dajSWBIO *dajSWBIO::zaladowany()
{
    return qobject_cast<dajSWBIO *>(forms_common::FormFind(kNazwaOkna));
}

dajSWBIO *dajSWBIO::Otworz(QWidget *wywolujacy, qint32 indbio)
{
    core::Klepsydra klepsydra;
    dajSWBIO *w = zaladowany();
    if (!w)
        w = new dajSWBIO(wywolujacy);
    w->setOknoParent(wywolujacy);
    w->KarSetRow(indbio);
    w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

QString dajSWBIO::RegSection() const
{
    return QStringLiteral("Pracownicy (wykonawcy)");
}

// The window's own part of the load: its place over the main window, the
// commands the user may use, the group list of the open database.
void dajSWBIO::zaladuj()
{
    umiesc();
    const bool edycja = !core::KontekstOkien().tylkoOdczyt();
    cmdNowy->setEnabled(edycja);
    PrzyciskWiersza(cmdPopraw, edycja);
    try {
        cmbGrupa->setDatabase(core::KontekstOkien().baza());
        if (cmbGrupa->database())
            cmbGrupa->requery();
    } catch (...) {
        KarBlad(QStringLiteral("Form_Load"));
    }
}

// Over the right part of the main window: 0.9 of its height from 0.05 of
// it below its top, half its width, the right edge 0.05 of the picker's
// own width inside the main window's.
void dajSWBIO::umiesc()
{
    QWidget *glowne = core::OknoGlowneGet().okno();
    if (!glowne)
        return;
    const QRect m = glowne->frameGeometry();
    const int wys = int(m.height() * 0.9);
    const int szer = int(m.width() * 0.5);
    const int lewo = m.left() + m.width() - szer - int(szer * 0.05);
    const int gora = m.top() + int(m.height() * 0.05);
    setGeometry(lewo, gora, szer, wys);
}

// While the editor is shown it follows the current row.
void dajSWBIO::sledzWiersz()
{
    disconnect(m_wiersz);
    m_wiersz = connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (m_edytor && m_edytor->isVisible() && biezacyWiersz() >= 0)
            m_edytor->pokazOsobe(biezacyId());
    });
}

PracownicyFiltry dajSWBIO::filtry() const
{
    PracownicyFiltry f;
    if (txtNIP)
        f.nip = txtNIP->text();
    if (txtNazwa)
        f.nazwa = txtNazwa->text();
    if (txtMiejscowosc)
        f.miejscowosc = txtMiejscowosc->text();
    if (cmbGrupa)
        f.grupa = cmbGrupa->value();
    return f;
}

forms::grid::ListQuery dajSWBIO::ListaZapytanie() const
{
    return PracownicyZapytanie(filtry());
}

bool dajSWBIO::NowyDostepny() const
{
    return cmdNowy && cmdNowy->isEnabled();
}

QString dajSWBIO::PorzadekPoResecie() const
{
    return QStringLiteral("1 DESC");
}

QString dajSWBIO::RozmiarCzcionki() const
{
    return core::RozmiarCzcionkiSlownika;
}

void dajSWBIO::KarSetRow(qint32 key)
{
    if (key <= 0)
        return;
    core::Klepsydra klepsydra;
    const int row = DataSource()->rowOf(key);
    if (row >= 0)
        setBiezacyWiersz(row);
}

void dajSWBIO::cmdWybierz_Click()
{
    KarRefresh(false);
}

void dajSWBIO::cmdNowy_Click()
{
    if (!NowyDostepny())
        return;
    m_edytor = dokSWBIO::Otworz(m_edytor, this, this, kTrybNowaOsoba);
}

void dajSWBIO::cmdPopraw_Click()
{
    if (!cmdPopraw->isEnabled() || biezacyWiersz() < 0)
        return;
    m_edytor = dokSWBIO::Otworz(m_edytor, this, this, kTrybPoprawOsoby, biezacyId());
}

void dajSWBIO::cmdWpisz_Click()
{
    if (biezacyWiersz() < 0)
        return;
    try {
        const qint64 key = biezacyId();
        platform::db::RecordSet rs =
            DataSource()->database().snapshot(QStringLiteral("SELECT * FROM swbio WHERE Indbio = ?"), {key});
        if (rs.isEmpty()) {
            // Removed by another program since the list was read: the
            // caller gets nothing, and the user sees why.
            core::Komunikat(this, core::MessageBox::Warning, core::ProgramTytul(),
                            QStringLiteral("Wybranego pracownika (wykonawcy) nie ma już w bazie danych: mógł go usunąć "
                                           "inny użytkownik. Lista zostanie odświeżona."));
            KarRefresh(true);
            return;
        }
        rs.moveFirst();
        if (auto *cel = forms_common::FormMember<forms_common::WndWpiszSWBIO>(oknoParent()))
            cel->WpiszSWBIO(rs);
    } catch (...) {
        KarBlad(QStringLiteral("cmdWpisz"));
        return;
    }
    hide();
    WyborPrzekazany();
}

void dajSWBIO::BaseChange()
{
    core::Klepsydra klepsydra;
    // Nothing the editor holds reaches the database opened now.
    if (m_edytor)
        m_edytor->BaseChange();
    m_edytor = nullptr;
    zaladuj();
    KarOkno::BaseChange();
    sledzWiersz();
}

void dajSWBIO::closeEvent(QCloseEvent *event)
{
    // The editor goes first, with its own question; while it stays open
    // (the user cancelled) the picker stays too.
    if (m_edytor && !forms_common::FormUnload(m_edytor)) {
        event->ignore();
        return;
    }
    m_edytor = nullptr;
    KarOkno::closeEvent(event);
    if (QWidget *w = oknoParent())
        w->activateWindow();
}

} // namespace dictionaries
