#pragma once

// Small building blocks of the edit forms laid out in code: a named text
// box, a label that moves focus to its box, a label and its box in a grid
// row, the boxes that several forms share (bank account number, e-mail
// address, notes tab), a field's value as text, and multi-line text between
// its stored and its shown line ends.

#include "platform/controls/wolclick.h"
#include "platform/controls/wolcombo.h"
#include "platform/controls/wolmultitext.h"
#include "platform/controls/wolnumber.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QVariant>

namespace forms_common {

// A text box named `nazwa`; `max` above 0 limits its length.
inline QLineEdit *poleTekstu(QWidget *parent, const QString &nazwa, int max)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(nazwa);
    if (max > 0)
        e->setMaxLength(max);
    return e;
}

// An amount box named `nazwa`: two decimal places.
inline platform::controls::WolNumber *poleKwoty(QWidget *parent, const QString &nazwa)
{
    auto *n = new platform::controls::WolNumber(parent);
    n->setObjectName(nazwa);
    n->setDecimals(2);
    return n;
}

// A combo named `nazwa` filled from `zrodlo` (an SQL text or a "LIST …"),
// bound to the dictionary `slownik` when one is named (its window opens with
// Insert, its changes refresh the combo), with the empty choice `pusty`
// ("(brak)") standing for Null when one is given.
inline platform::controls::WolCombo *poleWyboru(QWidget *parent, const QString &nazwa, const QString &zrodlo,
                                                 const QString &slownik = QString(), const QString &pusty = QString())
{
    auto *c = new platform::controls::WolCombo(parent);
    c->setObjectName(nazwa);
    if (!pusty.isEmpty()) {
        c->setAllowNull(true);
        c->setNullText(pusty);
    }
    c->setSource(zrodlo);
    if (!slownik.isEmpty())
        c->setSlownik(slownik);
    return c;
}

// Keeps a label's letter from pressing a button it leads to: the focus
// moves there and Space or Enter presses it, as a button's own letter would.
class EtykietaPrzycisku : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Shortcut)
            return false;
        QWidget *b = static_cast<QLabel *>(o)->buddy();
        if (b && b->isVisible() && b->isEnabled())
            b->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
};

// A label whose accelerator moves focus to `buddy`, also when it is a
// button (which the letter does not press).
inline QLabel *etykieta(const QString &tekst, QWidget *buddy)
{
    auto *l = new QLabel(tekst);
    l->setBuddy(buddy);
    if (qobject_cast<QAbstractButton *>(buddy))
        l->installEventFilter(new EtykietaPrzycisku(l));
    return l;
}

// The same label named `nazwa`; without a buddy it is a plain caption.
inline QLabel *etykieta(const char *nazwa, const QString &tekst, QWidget *buddy)
{
    QLabel *l = etykieta(tekst, buddy);
    l->setObjectName(QString::fromLatin1(nazwa));
    return l;
}

// A label in column `kol` of grid row `wiersz` and its box beside it,
// spanning `szer` columns; the label's accelerator moves focus to the box.
inline void wierszPola(QGridLayout *g, int wiersz, int kol, const QString &tekst, QWidget *pole, int szer = 1,
                       Qt::Alignment etykietaWyrownanie = {})
{
    g->addWidget(etykieta(tekst, pole), wiersz, kol, etykietaWyrownanie);
    g->addWidget(pole, wiersz, kol + 1, 1, szer);
}

// A new page `zakladka` of `tabs` whose grid holds label-and-box pairs at
// the top: two columns, or four (two pairs a row); the box columns stretch.
struct ZakladkaPol {
    QWidget *strona = nullptr;
    QGridLayout *siatka = nullptr;
};
inline ZakladkaPol zakladkaPol(QTabWidget *tabs, const QString &zakladka, int kolumny)
{
    ZakladkaPol z;
    z.strona = new QWidget;
    auto *v = new QVBoxLayout(z.strona);
    z.siatka = new QGridLayout;
    v->addLayout(z.siatka);
    v->addStretch(1);
    for (int k = 1; k < kolumny; k += 2)
        z.siatka->setColumnStretch(k, 1);
    tabs->addTab(z.strona, zakladka);
    return z;
}

// The three boxes of a bank account number in one row: check digits
// "txtRachLk" (2 characters), bank "txtRachBank" (8) and account
// "txtRachunek" (60), the first two as wide as their digits.
struct PolaRachunku {
    QLineEdit *lk = nullptr;
    QLineEdit *bank = nullptr;
    QLineEdit *rachunek = nullptr;
    QHBoxLayout *wiersz = nullptr;
};
inline PolaRachunku polaRachunku(QWidget *parent)
{
    PolaRachunku r;
    r.lk = poleTekstu(parent, QStringLiteral("txtRachLk"), 2);
    r.bank = poleTekstu(parent, QStringLiteral("txtRachBank"), 8);
    r.rachunek = poleTekstu(parent, QStringLiteral("txtRachunek"), 60);
    r.lk->setFixedWidth(r.lk->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    r.bank->setFixedWidth(r.bank->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 12);
    r.wiersz = new QHBoxLayout;
    r.wiersz->addWidget(r.lk);
    r.wiersz->addWidget(r.bank);
    r.wiersz->addWidget(r.rachunek, 1);
    return r;
}

// An address box with the button that opens it ("Wyślij..." for an e-mail
// address); `max` above 0 limits its length.
inline platform::controls::WolClick *poleAdresu(QWidget *parent, const QString &nazwa, int max,
                                                 const QString &przycisk = QStringLiteral("Wyślij..."))
{
    auto *c = new platform::controls::WolClick(parent);
    c->setObjectName(nazwa);
    c->setButtonText(przycisk);
    if (max > 0)
        c->setMaxLength(max);
    return c;
}

// A tab `zakladka` holding only the notes box "txtUwagi" (255 characters),
// under the label `opis` when one is given.
inline platform::controls::WolMultiText *zakladkaUwag(QTabWidget *tabs, const QString &zakladka,
                                                       const QString &opis = QString())
{
    auto *strona = new QWidget;
    auto *v = new QVBoxLayout(strona);
    auto *uwagi = new platform::controls::WolMultiText(strona);
    uwagi->setObjectName(QStringLiteral("txtUwagi"));
    uwagi->setMaxLength(255);
    if (!opis.isEmpty())
        v->addWidget(etykieta(opis, uwagi));
    v->addWidget(uwagi);
    tabs->addTab(strona, zakladka);
    return uwagi;
}

// A stored value as text; Null is the empty text.
inline QString tekstPola(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Multi-line text (a contractor with its address) is stored with CR LF
// line ends and shown with LF. naCrLf: every line end of the box, LF or
// CR LF, becomes CR LF; zCrLf: CR LF becomes LF. A lone CR is text and
// stays as it is both ways.
inline QString naCrLf(const QString &tekst)
{
    QString t = tekst;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

inline QString zCrLf(const QString &tekst)
{
    QString t = tekst;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

} // namespace forms_common
