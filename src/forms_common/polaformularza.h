#pragma once

// Small building blocks of the edit forms laid out in code: a named text
// box, a label that moves focus to its box, and a field's value as text.

#include <QLabel>
#include <QLineEdit>
#include <QString>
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

// A label whose accelerator moves focus to `buddy`.
inline QLabel *etykieta(const QString &tekst, QWidget *buddy)
{
    auto *l = new QLabel(tekst);
    l->setBuddy(buddy);
    return l;
}

// A stored value as text; Null is the empty text.
inline QString tekstPola(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace forms_common
