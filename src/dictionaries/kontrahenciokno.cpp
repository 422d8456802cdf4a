#include "dictionaries/kontrahenciokno.h"

#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "core/kontekst.h"
#include "dictionaries/dokSWKON.h"
#include "forms_common/grid/gridmodel.h"
#include "forms_common/list/karpasek.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolcombo.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace dictionaries {

using forms_common::TwipsToPixels;
using platform::controls::WolCombo;

namespace {

constexpr int kPrzyciskSzer = 945;   // twips
constexpr int kPrzyciskWys = 345;

// A band: its label over its control.
QWidget *pasmo(const QString &nazwa, const QString &etykieta, QWidget *kontrolka)
{
    auto *box = new QWidget;
    box->setObjectName(nazwa);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(2, 1, 2, 2);
    v->setSpacing(1);
    auto *l = new QLabel(etykieta, box);
    l->setBuddy(kontrolka);
    v->addWidget(l);
    v->addWidget(kontrolka);
    return box;
}

QLineEdit *pole(const char *nazwa)
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nazwa));
    e->setMinimumWidth(TwipsToPixels(600));
    return e;
}

QPushButton *przycisk(QWidget *parent, const char *nazwa, const char *tekst)
{
    auto *b = new QPushButton(QString::fromUtf8(tekst), parent);
    b->setObjectName(QString::fromLatin1(nazwa));
    b->setFixedSize(TwipsToPixels(kPrzyciskSzer), TwipsToPixels(kPrzyciskWys));
    b->setAutoDefault(false);
    return b;
}

} // namespace

KontrahenciOkno::KontrahenciOkno(const QString &name, const QString &caption, Rodzaj rodzaj,
                                 WidokKontrahentow widok, const Uklad &uklad, QWidget *parent)
    : KarOkno(name, caption, rodzaj, parent), m_widok(widok)
{
    cmbGrupa = new WolCombo;
    cmbGrupa->setObjectName(QStringLiteral("cmbGrupa"));
    cmbGrupa->setSource(QStringLiteral("SELECT indgko, nazwa FROM swgko ORDER BY nazwa"));
    cmbGrupa->setSlownik(QStringLiteral("SWGKO"));
    cmbGrupa->setAllowNull(true);
    cmbGrupa->setNullText(QStringLiteral("(brak)"));
    txtSymbol = pole("txtSymbol");
    txtNazwa = pole("txtNazwa");
    txtMiejscowosc = pole("txtMiejscowosc");
    txtUlica = pole("txtUlica");

    const char *const pboxy[] = {"pboxGrupa", "pboxSymbol", "pboxNazwa", "pboxMiejscowosc", "pboxUlica"};
    QWidget *kontrolki[] = {cmbGrupa, txtSymbol, txtNazwa, txtMiejscowosc, txtUlica};
    for (int i = 0; i < 5; ++i) {
        QWidget *box = pasmo(QString::fromLatin1(pboxy[i]), QString::fromUtf8(uklad.etykiety[i]), kontrolki[i]);
        if (uklad.minima[i] > 0)
            box->setMinimumWidth(TwipsToPixels(uklad.minima[i]));
        pasek()->addBand(box, 0);
    }

    auto *przyciski = new QWidget;
    przyciski->setObjectName(QStringLiteral("pboxButtons"));
    auto *h = new QHBoxLayout(przyciski);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(0);
    cmdWybierz = przycisk(przyciski, "cmdWybierz", "Wybierz");
    cmdNowy = przycisk(przyciski, "cmdNowy", "&Nowy");
    cmdPopraw = przycisk(przyciski, "cmdPopraw", "&Popraw");
    m_czwarty = przycisk(przyciski, uklad.czwartyNazwa, uklad.czwartyTekst);
    cmdZamknij = przycisk(przyciski, "cmdZamknij", "Z&amknij");
    cmdWybierz->setDefault(true);
    for (QPushButton *b : {cmdWybierz, cmdNowy, cmdPopraw, m_czwarty, cmdZamknij})
        h->addWidget(b);
    h->addStretch(1);
    if (uklad.minima[5] > 0)
        przyciski->setMinimumWidth(TwipsToPixels(uklad.minima[5]));
    pasek()->addBand(przyciski, rodzaj == Rodzaj::Wybor ? 1 : 0);
    for (int b = 0; b < 6; ++b)
        pasek()->setBandWidth(b + 1, TwipsToPixels(uklad.pasma[b]));

    // "Wybierz", a group chosen, Enter in a filter box: the quick filters
    // without the saved filter.
    connect(cmdWybierz, &QPushButton::clicked, this, [this] { KarRefresh(false); });
    connect(cmbGrupa, &WolCombo::clicked, this, [this] { KarRefresh(false); });
    for (QLineEdit *e : {txtSymbol, txtNazwa, txtMiejscowosc, txtUlica})
        connect(e, &QLineEdit::returnPressed, cmdWybierz, &QPushButton::click);
    connect(cmdNowy, &QPushButton::clicked, this, [this] { cmdNowy_Click(); });
    connect(cmdPopraw, &QPushButton::clicked, this, [this] { cmdPopraw_Click(); });

    // The window sees the keys before its controls.
    for (QWidget *w : std::initializer_list<QWidget *>{cmbGrupa, txtSymbol, txtNazwa, txtMiejscowosc, txtUlica,
                                                       cmdWybierz, cmdNowy, cmdPopraw, m_czwarty, cmdZamknij})
        w->installEventFilter(this);
}

bool KontrahenciOkno::Klawisz(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mod = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mod == Qt::AltModifier && event->key() == Qt::Key_Right) {
        grid()->setFocus();
        return true;
    }
    if (mod == Qt::AltModifier && event->key() == Qt::Key_Left) {
        cmbGrupa->setFocus();
        return true;
    }
    return false;
}

bool KontrahenciOkno::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && isAncestorOf(static_cast<QWidget *>(watched)) && Klawisz(static_cast<QKeyEvent *>(event)))
        return true;
    return KarOkno::eventFilter(watched, event);
}

void KontrahenciOkno::Zaladuj()
{
    cmbGrupa->setDatabase(core::KontekstOkien().baza());
    {
        // Filling the combo is no choice of the user.
        const bool blokada = cmbGrupa->blockClick();
        cmbGrupa->setBlockClick(true);
        try {
            cmbGrupa->requery();
        } catch (...) {
            KarBlad(QStringLiteral("Form_Load"));
        }
        cmbGrupa->setBlockClick(blokada);
    }
    const bool edycja = !core::KontekstOkien().tylkoOdczyt();
    cmdNowy->setEnabled(edycja);
    cmdPopraw->setEnabled(edycja);
    KarLoad();
    sledzWiersz();
}

void KontrahenciOkno::BaseChange()
{
    core::Klepsydra hourglass;
    Zaladuj();
    ZwolnijEdytor();
}

forms::grid::ListQuery KontrahenciOkno::ListaZapytanie() const
{
    forms::grid::ListQuery q = KontrahenciZapytanie(m_widok);
    q.conditions = m_warunki;
    return q;
}

void KontrahenciOkno::KarRefresh(bool useFilter, const QString &query, const QString &queryHaving,
                                 const QString &opisFiltr, const QString &nazwaFiltr)
{
    m_szybkie.grupa = cmbGrupa->value();
    m_szybkie.grupaNazwa = cmbGrupa->value().isNull() ? QString() : cmbGrupa->text();
    m_szybkie.symbol = txtSymbol->text();
    m_szybkie.nazwa = txtNazwa->text();
    m_szybkie.miejscowosc = txtMiejscowosc->text();
    m_szybkie.ulica = txtUlica->text();
    FiltrySzybkie filtry;
    try {
        filtry = KontrahenciFiltry(m_szybkie, core::KontekstOkien().baza());
    } catch (...) {
        // Without the index the LIKE gives the same rows.
        filtry = KontrahenciFiltry(m_szybkie);
    }
    m_warunki = std::move(filtry.warunki);
    m_opisSzybkich = filtry.opis;
    // A rebuild does not scroll the grid sideways.
    const int bok = grid()->horizontalScrollBar()->value();
    KarOkno::KarRefresh(useFilter, query, queryHaving, opisFiltr, nazwaFiltr);
    grid()->horizontalScrollBar()->setValue(bok);
}

void KontrahenciOkno::KarRefreshRow(const QString &mode, const QVariant &key)
{
    const int bok = grid()->horizontalScrollBar()->value();
    KarOkno::KarRefreshRow(mode, key);
    grid()->horizontalScrollBar()->setValue(bok);
}

QString KontrahenciOkno::RozmiarCzcionki() const
{
    return core::RozmiarCzcionkiSlownika;
}

bool KontrahenciOkno::NowyDostepny() const
{
    return cmdNowy->isEnabled();
}

qint64 KontrahenciOkno::BiezacyKlucz() const
{
    const qint64 id = biezacyId();
    return id > 0 ? id : 0;
}

void KontrahenciOkno::cmdNowy_Click()
{
    if (!cmdNowy->isEnabled())
        return;
    core::Klepsydra hourglass;
    const QVariant grupa = cmbGrupa->value();
    m_edytor = dokSWKON::Otworz(this, WlascicielEdytora(), kTrybNowyKontrahent, 0,
                                grupa.isNull() ? 0 : grupa.toLongLong());
}

void KontrahenciOkno::cmdPopraw_Click()
{
    if (!cmdPopraw->isEnabled())
        return;
    const qint64 klucz = BiezacyKlucz();
    if (klucz <= 0)
        return;
    core::Klepsydra hourglass;
    m_edytor = dokSWKON::Otworz(this, WlascicielEdytora(), kTrybPopraw, klucz);
}

// The open editor follows the current row: it shows the contractor the
// user has just moved to.
void KontrahenciOkno::sledzWiersz()
{
    QItemSelectionModel *sm = grid()->selectionModel();
    if (!sm || sm == m_sledzony)
        return;
    m_sledzony = sm;
    connect(sm, &QItemSelectionModel::currentRowChanged, this, [this] { edytorNaWierszu(); });
}

void KontrahenciOkno::edytorNaWierszu()
{
    if (!m_edytor || !m_edytor->isVisible() || m_edytor->KarParent != this)
        return;
    const qint64 klucz = BiezacyKlucz();
    if (klucz <= 0)
        return;
    m_edytor->setTag(kTrybPopraw);
    m_edytor->txtIndkon->setText(QString::number(klucz));
}

void KontrahenciOkno::ZwolnijEdytor()
{
    if (m_edytor) {
        try {
            forms_common::FormUnload(m_edytor);
        } catch (...) {
            core::ErrorLog(QStringLiteral("KontrahenciOkno::ZwolnijEdytor"));
        }
    }
    m_edytor = nullptr;
}

void KontrahenciOkno::closeEvent(QCloseEvent *event)
{
    ZwolnijEdytor();
    KarOkno::closeEvent(event);
}

} // namespace dictionaries
