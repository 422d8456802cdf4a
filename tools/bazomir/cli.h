#pragma once

// The wizard's command line: creating, upgrading and the program's
// hand-over ("A|path"), with Polish messages and exit codes.

#include <QString>
#include <QStringList>
#include <optional>

namespace bazomir {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;     // the operation failed (message on stderr)
inline constexpr int kExitUsage = 2;      // wrong arguments (usage on stderr)

// Where the wizard answers the program's hand-over.
inline constexpr const char *kStatusKey = "SOFTWARE\\Wolvar Software\\Zenkor\\Bazomir";
inline constexpr const char *kStatusValue = "Aktualizacja status";

QString usageText();

// Runs the wizard for the arguments that follow the program name; returns
// the exit code.
int runCommandLine(const QStringList &arguments);

// Reads one line of standard input (the database password). On a terminal
// it asks on stderr and does not echo. timeoutMs < 0 waits without limit;
// otherwise nullopt when nothing came in time (on a terminal too) or the
// input is closed. A line that is not valid UTF-8 throws WizardError.
std::optional<QString> readInputLine(int timeoutMs);

} // namespace bazomir
