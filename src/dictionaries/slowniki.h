#pragma once

// The dictionary windows by name, for the openers that know only the name
// (the main window's commands, the Insert key of a bound combo).

#include <QString>
#include <QStringList>

class QWidget;

namespace dictionaries {

class SlownikOkno;

// The names of the nine dictionary windows.
QStringList SlownikNazwy();
// A new, loaded dictionary window of that name ("sloSWGKO"), owned by
// `parent`; nullptr for an unknown name. Not shown yet.
SlownikOkno *SlownikUtworz(const QString &nazwa, QWidget *parent);

} // namespace dictionaries
