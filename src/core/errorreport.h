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
inline constexpr int Przepelnienie = 6;            // a number out of its range
inline constexpr int BrakPamieci = 7;
inline constexpr int NiezgodnoscTypow = 13;
inline constexpr int BrakWartosci = 94;            // a Null where a value is required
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

// Holds the reports made while it lives, for work inside a write
// transaction, where no dialog may wait for the user while the write lock is
// held. The first report is kept, later ones are dropped (they follow from
// the first). show() ends the holding and reports what was kept, after the
// roll-back or the commit; the destructor does the same for a hold that was
// not shown. Holds nest: the innermost one holds.
class ErrorHold {
public:
    ErrorHold();
    ~ErrorHold();
    ErrorHold(const ErrorHold &) = delete;
    ErrorHold &operator=(const ErrorHold &) = delete;
    // A report is being held.
    bool held() const { return m_held; }
    void show();

private:
    friend void ErrorReport(const ErrorInfo &, const QString &, const QString &);
    ErrorHold *m_previous = nullptr;
    bool m_active = true;
    bool m_held = false;
    ErrorInfo m_error;
    QString m_procedure;
    QString m_note;
};

// The Polish description of an error number in a section ("DAO", "Program"
// or a source name) of "Errormsg.txt", or the fallback text.
QString ErrorOpisRead(const QString &section, int number);
// The folder of "Error.log", and the first place "Errormsg.txt" is looked
// for: FolderPakiet, or the program's folder when that is empty.
QString ErrorFolder();
// The error-description file "Errormsg.txt": the first found in ErrorFolder,
// beside the program, in the program's data folder under the user's and the
// system's data folders ($XDG_DATA_HOME/pelikor, then each of
// $XDG_DATA_DIRS/pelikor, e.g. /usr/share/pelikor), and in the data folder
// of the installation the program runs from (<prefix>/share/pelikor beside
// <prefix>/bin). Empty when none holds it.
QString ErrormsgPath();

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
