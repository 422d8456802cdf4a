#pragma once

// The common error reporter. Every procedure that can fail catches the
// failure and, inside its catch block, calls
//
//     catch (...) { ErrorReport(QStringLiteral("BaseParRead")); return {}; }
//
// The reporter reads the failure being handled (a DbError of the database
// layer, a ProgramError, any std::exception), shows the error dialog dlgError
// with the Polish description from "Errormsg.txt", and returns when the
// dialog has closed; the procedure then returns its failure value. The
// dialog is owned by the main window (a top-level window with the property
// "tag" = "mdi" or the object name "mdiMenu") when one is loaded, else by the
// active window.

#include <QLoggingCategory>
#include <QString>
#include <exception>
#include <functional>
#include <string>

namespace core {

class dlgError;

// A failure of the program itself (source: the application title).
class ProgramError : public std::exception {
public:
    ProgramError(int number, QString description);
    int number() const noexcept { return m_number; }
    const QString &description() const noexcept { return m_description; }
    const char *what() const noexcept override { return m_what.c_str(); }
private:
    int m_number;
    QString m_description;
    std::string m_what;
};

// Numbers of the program's own failures, as the description file knows them.
namespace blad {
inline constexpr int NieprawidlowyArgument = 5;   // any other failure of the program
inline constexpr int BrakPamieci = 7;
inline constexpr int NiezgodnoscTypow = 13;
} // namespace blad

// The failure as the reporter sees it.
struct ErrorInfo {
    int number = 0;
    QString source;          // "DAO…" for the database layer, the application title for the program
    QString description;     // the component's own text
};

// The failure being handled in the current catch block (a general failure
// of the program when there is none).
ErrorInfo ErrorCurrent();

// Shows the failure being handled. `procedure` names the procedure that
// caught it ("RegPakietKeyCreate", a window's caption + ":" + procedure);
// `note` is an extra remark shown in the details and logged.
void ErrorReport(const QString &procedure, const QString &note = {});
// The same for a failure given explicitly.
void ErrorReport(const ErrorInfo &error, const QString &procedure, const QString &note = {});

// A failure passed over on purpose (a combo that cannot be filled, a window
// that refuses a broadcast, an optional part of a screen): logged, not
// shown. Inside the catch block,
//
//     catch (...) { ErrorLog(QStringLiteral("OkresOdczyt")); }
//
// writes the failure being handled with `procedure` under the logging
// category "pelikor.bledy" (secrets masked, as in the dialog); no catch
// block of the program drops a failure without one of ErrorReport and
// ErrorLog. QT_LOGGING_RULES="pelikor.bledy=false" silences it.
Q_DECLARE_LOGGING_CATEGORY(lcBledy)
void ErrorLog(const QString &procedure);

// The Polish description of an error number in a section ("DAO", "Program"
// or a source name) of "Errormsg.txt", or the fallback text.
QString ErrorOpisRead(const QString &section, int number);
// The folder of "Errormsg.txt" and "Error.log": FolderPakiet, or the
// program's folder when that is empty.
QString ErrorFolder();

// How the dialog is shown. The default runs it modal; tests install their
// own, which looks at the dialog, drives it and closes it (a dialog still
// open when the presenter returns is closed as by its close box).
using ErrorPresenter = std::function<void(dlgError &)>;
void ErrorPresenterSet(ErrorPresenter presenter);   // an empty one restores the default

// Texts that must never reach the dialog, the log or the mail (the passwords
// of the open databases): registered while they are in use.
void ErrorSecretAdd(const QString &secret);
void ErrorSecretRemove(const QString &secret);
// `text` with registered secrets and password clauses ("pwd=…;", "KEY '…'")
// masked.
QString ErrorMaskSecrets(const QString &text);

} // namespace core
