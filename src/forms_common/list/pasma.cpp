/*
 * Builds buttons and labelled filter boxes from short descriptions, turning sizes given in twips
 * into pixels, and hands them to the band strip as bands. PasmaListy notes how many bands the
 * strip already had and one designed width for each band it adds; ustawSzerokosci later matches
 * the two by position. Between its construction and that call, bands must therefore reach the
 * strip only through it.
 */
#include "forms_common/list/pasma.h"

#include "forms_common/list/karpasek.h"
#include "forms_common/windows/comboservices.h"
#include "forms_common/windows/windowservices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace forms_common {

// An empty size leaves the button at its natural size.
QPushButton *przycisk(QWidget *parent, const QString &nazwa, const QString &tekst, QSize twips)
{
    auto *b = new QPushButton(tekst, parent);
    b->setObjectName(nazwa);
    if (!twips.isEmpty())
        b->setFixedSize(TwipsToPixels(twips.width()), TwipsToPixels(twips.height()));
    b->setAutoDefault(false);
    return b;
}

// The row is returned without a parent, so the caller has to put it into a layout. Each
// description must name a target pointer, as it is written without a test.
QHBoxLayout *przyciskiOkna(QWidget *okno, std::initializer_list<PrzyciskPasma> przyciski, const RzadPrzyciskow &rzad)
{
    auto *wiersz = new QHBoxLayout;
    if (rzad.zLewej)
        wiersz->addWidget(rzad.zLewej, 1);
    else
        wiersz->addStretch(1);
    std::vector<QPushButton *> zrobione;
    for (const PrzyciskPasma &p : przyciski) {
        QPushButton *b = przycisk(okno, QString::fromLatin1(p.nazwa), p.tekst);
        if (rzad.minimum > 0)
            b->setMinimumWidth(rzad.minimum);
        if (rzad.enterNaPrzycisku)
            b->setAutoDefault(true);
        *p.cel = b;
        zrobione.push_back(b);
    }
    // Reaches every button already under the window, not just those made here; buttons added later
    // keep their own setting.
    if (!rzad.enterNaPrzycisku)
        for (QPushButton *b : okno->findChildren<QPushButton *>())
            b->setAutoDefault(false);
    if (rzad.domyslny && !zrobione.empty())
        zrobione.front()->setDefault(true);
    for (QPushButton *b : zrobione)
        wiersz->addWidget(b);
    return wiersz;
}

// The box has no parent yet; its layout takes over the label and the control.
QWidget *etykietaNadPolem(QLabel *etykieta, QWidget *kontrolka, const QMargins &marginesy)
{
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(marginesy);
    v->setSpacing(1);
    v->addWidget(etykieta);
    v->addWidget(kontrolka);
    return box;
}

PasmaListy::PasmaListy(KarPasek *pasek, const StylPasm &styl)
    : m_pasek(pasek), m_styl(styl), m_pierwsze(pasek->bandCount())
{
}

QWidget *PasmaListy::filtr(const PasmoFiltra &pasmo)
{
    QWidget *kontrolka = pasmo.kontrolka;
    // A negative minimum takes the style's value, while 0 means the control gets none.
    const int kontrolkaMinimum = pasmo.kontrolkaMinimum >= 0 ? pasmo.kontrolkaMinimum : m_styl.kontrolkaMinimum;
    if (kontrolkaMinimum > 0)
        kontrolka->setMinimumWidth(TwipsToPixels(kontrolkaMinimum));
    kontrolka->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *etykieta = new QLabel(pasmo.etykieta);
    // A mnemonic in the label's text moves the focus to the control.
    etykieta->setBuddy(kontrolka);
    QWidget *box = nullptr;
    if (m_styl.etykietaNad) {
        box = etykietaNadPolem(etykieta, kontrolka, QMargins(2, 1, 2, 2));
    } else {
        box = new QWidget;
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(2, 0, 2, 0);
        h->addWidget(etykieta);
        h->addWidget(kontrolka, 1);
    }
    if (pasmo.nazwa)
        box->setObjectName(QString::fromLatin1(pasmo.nazwa));

    // With calaTresc the content's size hint is the floor, so a smaller designed minimum cannot
    // cut the label or the control.
    if (m_styl.calaTresc)
        box->setMinimumWidth(std::max(TwipsToPixels(pasmo.minimum), box->sizeHint().width()));
    else if (pasmo.minimum > 0)
        box->setMinimumWidth(TwipsToPixels(pasmo.minimum));
    QWidget *frame = m_pasek->addBand(box, pasmo.wiersz);
    // One entry per band, pushed even for a width of 0, or the later widths would land on the
    // wrong bands.
    m_szerokosci.push_back(pasmo.szerokosc);
    if (auto *combo = qobject_cast<QComboBox *>(kontrolka)) {
        // A combo shows its longest entry whole: its band widens with it
        // when the entries come (the window fills them after the bands).
        KarPasek *pasek = m_pasek;
        // The band just added is the last, so the count is its number; bands are never removed, so
        // it stays right for the later call.
        const int numer = pasek->bandCount();
        ComboDopasujSzerokosc(combo, [pasek, numer, box, frame] {
            // The box comes first because the frame's hint is derived from it. Both minimums only
            // grow, so shorter entries later do not narrow the band.
            box->setMinimumWidth(std::max(box->minimumWidth(), box->minimumSizeHint().width()));
            frame->setMinimumWidth(std::max(frame->minimumWidth(), frame->minimumSizeHint().width()));
            if (pasek->bandWidth(numer) < frame->minimumWidth())
                pasek->setBandWidth(numer, frame->minimumWidth());
        });
    }
    return box;
}

void PasmaListy::filtry(std::initializer_list<PasmoFiltra> pasma)
{
    for (const PasmoFiltra &p : pasma)
        filtr(p);
}

void PasmaListy::filtry(const std::vector<PasmoFiltra> &pasma)
{
    for (const PasmoFiltra &p : pasma)
        filtr(p);
}

QWidget *PasmaListy::przyciski(std::initializer_list<PrzyciskPasma> przyciski, const PasmoPrzyciskow &pasmo)
{
    return this->przyciski(std::vector<PrzyciskPasma>(przyciski), pasmo);
}

QWidget *PasmaListy::przyciski(const std::vector<PrzyciskPasma> &przyciski, const PasmoPrzyciskow &pasmo)
{
    auto *box = new QWidget;
    auto *h = new QHBoxLayout(box);
    // An empty size makes przycisk leave the buttons unfixed.
    const QSize rozmiar = m_styl.przyciskiListy ? kPrzyciskListy : QSize();
    if (m_styl.przyciskiListy) {
        box->setObjectName(QStringLiteral("pboxButtons"));
        h->setContentsMargins(2, 2, 2, 2);
        h->setSpacing(0);
    } else {
        h->setContentsMargins(2, 0, 2, 0);
    }
    for (const PrzyciskPasma &p : przyciski) {
        QPushButton *b = przycisk(box, QString::fromLatin1(p.nazwa), p.tekst, rozmiar);
        h->addWidget(b);
        // The target pointer is optional here, unlike in przyciskiOkna.
        if (p.cel)
            *p.cel = b;
    }
    if (m_styl.przyciskiListy)
        h->addStretch(1);
    if (pasmo.minimum > 0)
        box->setMinimumWidth(TwipsToPixels(pasmo.minimum));
    m_pasek->addBand(box, pasmo.wiersz);
    m_szerokosci.push_back(pasmo.szerokosc);
    return box;
}

// Call it after the last band is added. If the strip already had 2 bands, entry 0 belongs to band
// 3. A width of 0 or less leaves its band alone, and setBandWidth raises one below the band's
// minimum. It may run before the strip is shown, since the widths are kept until the layout.
void PasmaListy::ustawSzerokosci()
{
    for (std::size_t i = 0; i < m_szerokosci.size(); ++i)
        if (m_szerokosci[i] > 0)
            m_pasek->setBandWidth(m_pierwsze + int(i) + 1, TwipsToPixels(m_szerokosci[i]));
}

} // namespace forms_common
