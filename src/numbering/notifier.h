#pragma once

// What the routines of the registers need of the program around them: the
// common error reporter, a warning box and the hourglass. The routines work
// without windows; the program installs a notifier that shows the error
// dialog and the message boxes, tests install one that records. Until one is
// installed, errors and warnings go to the log.

#include <QString>

namespace platform::db { class DbError; }

namespace registers {

class Notifier {
public:
    virtual ~Notifier() = default;
    // A failure trapped by `procedure` (the name the error dialog and the
    // error log show, e.g. "NumerOstatni:kadok:swrka:data").
    virtual void reportError(const QString &procedure, const platform::db::DbError &error) = 0;
    // A message box with the exclamation icon and an OK button.
    virtual void warning(const QString &message) = 0;
    // The hourglass pointer on (true) and back to normal (false).
    virtual void setBusy(bool busy) { (void)busy; }
};

// The installed notifier (the logging one when none is).
Notifier &notifier();
// Installs `n` (nullptr: back to the logging one); returns the previous one,
// nullptr when that was the logging one.
Notifier *setNotifier(Notifier *n);

// The hourglass for a scope.
class BusyScope {
public:
    BusyScope() { notifier().setBusy(true); }
    ~BusyScope() { notifier().setBusy(false); }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};

} // namespace registers
