/*
 * Turns a caught exception into a number, a source and a text, and brings it to the user or the
 * log. A report passes through ErrorCurrent, then the innermost ErrorHold if one is active, then
 * masking and the lookup of the Polish description, and ends in the installed error window or,
 * without one, on the standard error output. ErrorLog takes a shorter path that only masks and
 * writes. The window, the presenter, the registered secrets and the innermost hold are shared by
 * the whole process.
 */
#include "core/errorreport.h"

#include "core/haslobazy.h"
#include "core/dialogi.h"

#include "core/foldery.h"

#include "core/inifile.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "platform/db/dberror.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtDebug>

#include <algorithm>
#include <new>
#include <vector>

namespace core {

// m_what is built from the member m_description, not from the parameter, which has been moved from
// by then. This relies on m_description being declared before m_what.
ProgramError::ProgramError(int number, QString description)
    : m_number(number), m_description(std::move(description)), m_what(m_description.toStdString())
{
}

namespace {

// A static inside a function is created on first use, so a window can be installed even while
// other static objects are still being initialised.
ErrorOkno &okno()
{
    static ErrorOkno o;
    return o;
}

ErrorPresenter &presenter()
{
    static ErrorPresenter p;
    return p;
}

// Held masked, as every password the program keeps.
std::vector<HasloBazy> &secrets()
{
    static std::vector<HasloBazy> list;
    return list;
}

} // namespace

ErrorInfo ErrorCurrent()
{
    const QString program = ProgramTytul();
    const std::exception_ptr current = std::current_exception();
    // Outside a catch block the pointer is null, and rethrowing a null exception_ptr is undefined,
    // so a general failure is returned instead.
    if (!current)
        return {blad::NieprawidlowyArgument, program, QStringLiteral("Nieznany błąd programu.")};
    try {
        // Rethrowing lets the handlers sort the failure by type. The specific ones must stay ahead
        // of std::exception: ProgramError and bad_alloc derive from it and would otherwise lose
        // their own numbers and be reported as 5.
        std::rethrow_exception(current);
    } catch (const platform::db::DbError &e) {
        QString text = e.message();
        // The detail is added only when it says something new: message "A" with detail "B" gives
        // "A (B)", while two equal texts give just "A".
        if (!e.detail().isEmpty() && e.detail() != e.message())
            text += QStringLiteral(" (") + e.detail() + QLatin1Char(')');
        return {e.number(), e.source(), text};
    } catch (const ProgramError &e) {
        return {e.number(), program, e.description()};
    } catch (const std::bad_alloc &) {
        return {blad::BrakPamieci, program, QStringLiteral("Brak pamięci.")};
    } catch (const std::exception &e) {
        return {blad::NieprawidlowyArgument, program, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {blad::NieprawidlowyArgument, program, QStringLiteral("Nieznany błąd programu.")};
    }
}

Q_LOGGING_CATEGORY(lcBledy, "pelikor.bledy", QtWarningMsg)

void ErrorLog(const QString &procedure)
{
    // Reads the exception in flight, so it has to be called inside the catch block. The four
    // values go into one arg call, so a "%1" inside an error text is not taken for a placeholder.
    const ErrorInfo error = ErrorCurrent();
    qCWarning(lcBledy).noquote() << QStringLiteral("%1: błąd %2 (%3): %4")
                                        .arg(procedure, QString::number(error.number), error.source,
                                             ErrorMaskSecrets(error.description));
}

QString ErrorFolder()
{
    return FolderPakiet.isEmpty() ? ProgramFolder() : FolderPakiet;
}

QString ErrormsgPath()
{
    const QString name = QStringLiteral("Errormsg.txt");
    const QStringList folders = QStringList{ErrorFolder(), ProgramFolder()} + FolderyDanych();
    for (const QString &folder : std::as_const(folders)) {
        const QString file = QDir(folder).filePath(name);
        // An empty folder name would make QDir look in the current directory, so such entries are
        // passed over.
        if (!folder.isEmpty() && QFileInfo(file).isFile())
            return QDir::cleanPath(file);
    }
    return QString();
}

QString ErrorOpisRead(const QString &section, int number)
{
    const QString file = ErrormsgPath();
    if (file.isEmpty())
        return QStringLiteral("Brak dostępu do pliku opisów błędów: ")
            + QDir::toNativeSeparators(QDir(ErrorFolder()).filePath(QStringLiteral("Errormsg.txt")))
            + QStringLiteral(" - sprawdź czy we wskazanym folderze znaduje się plik Errormsg.txt.");
    // The file is loaded again for each report, so an edited description is used without a
    // restart.
    IniFile ini;
    ini.load(file);
    // Descriptions are cut to 3999 characters. An entry that is present but empty counts as
    // missing and gets the general text below.
    const QString text = ini.value(section, QString::number(number)).left(3999);
    if (!text.isEmpty())
        return text;
    return (section == QLatin1String("DAO") ? QStringLiteral("Błąd dostępu lub przetwarzania danych. ")
                                             : QStringLiteral("Błąd programu. "))
        + QStringLiteral("Jeżeli nie jesteś w stanie określić przyczyny błędu wyślij informację o "
                         "okolicznościach jego występowania na adres: ")
        + AdresBledow + QStringLiteral("\r\n Do poczty załącz plik dziennika błędów: Error.log.");
}

void ErrorPresenterSet(ErrorPresenter p)
{
    presenter() = std::move(p);
}

const ErrorPresenter &ErrorPresenterGet()
{
    return presenter();
}

void ErrorOknoSet(ErrorOkno o)
{
    okno() = std::move(o);
}

// An empty secret is refused because replacing an empty string would insert "***" between all
// characters of a masked text. Duplicates are not counted, so a single ErrorSecretRemove ends the
// masking however often the secret was added.
void ErrorSecretAdd(const QString &secret)
{
    if (secret.isEmpty())
        return;
    for (const HasloBazy &s : secrets())
        if (s == secret)
            return;
    secrets().emplace_back(secret);
}

void ErrorSecretRemove(const QString &secret)
{
    std::vector<HasloBazy> &list = secrets();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const HasloBazy &s) { return s == secret; }),
               list.end());
}

QString ErrorMaskSecrets(const QString &text)
{
    QString out = text;
    // Longest first, so a secret that contains another is masked whole.
    QStringList list;
    for (const HasloBazy &s : secrets())
        list << s.tekst();
    // With the secrets "kot" and "kotek", the text "kotek" becomes "***"; in the other order it
    // would become "***ek" and show part of the longer one.
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &s : list)
        out.replace(s, QStringLiteral("***"));
    // Masks up to the next semicolon or the end of the text: "PWD=abc;X=1" becomes "PWD=***;X=1".
    static const QRegularExpression pwd(QStringLiteral("(pwd\\s*=)[^;]*"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Matches key or rekey as a whole word, followed by a quoted value in which a doubled quote
    // belongs to the value. So "key 'it''s'" becomes "key '***'" and leaves no tail behind.
    static const QRegularExpression key(QStringLiteral("\\b((?:re)?key\\s*=?\\s*)(?:x?'(?:[^']|'')*'|\"(?:[^\"]|\"\")*\")"),
                                        QRegularExpression::CaseInsensitiveOption);
    out.replace(pwd, QStringLiteral("\\1***"));
    out.replace(key, QStringLiteral("\\1'***'"));
    return out;
}

void ErrorReport(const QString &procedure, const QString &note)
{
    ErrorReport(ErrorCurrent(), procedure, note);
}

namespace {
// The innermost active hold, or null. The holds form a chain through m_previous, and this pointer
// does not own them.
ErrorHold *g_hold = nullptr;
} // namespace

ErrorHold::ErrorHold() : m_previous(g_hold)
{
    g_hold = this;
}

ErrorHold::~ErrorHold()
{
    show();
}

void ErrorHold::show()
{
    if (!m_active)
        return;
    // Cleared first, so the destructor does nothing after an explicit show().
    m_active = false;
    // Holds end in the reverse order of their start; a hold that ends out of
    // order leaves the chain as it finds it.
    if (g_hold == this)
        g_hold = m_previous;
    // Reporting comes after the hold has left the chain; otherwise ErrorReport would store the
    // error in this same hold again. With an outer hold still active the error moves there, and is
    // kept only if that one holds none yet.
    if (m_held) {
        m_held = false;
        ErrorReport(m_error, m_procedure, m_note);
    }
}

void ErrorReport(const ErrorInfo &error, const QString &procedure, const QString &note)
{
    // The error is stored as it came and is masked only when show() reports it, so secrets should
    // stay registered until then.
    if (ErrorHold *hold = g_hold) {
        if (!hold->m_held) {
            hold->m_held = true;
            hold->m_error = error;
            hold->m_procedure = procedure;
            hold->m_note = note;
        }
        return;
    }
    const QString opis = ErrorMaskSecrets(error.description) + QStringLiteral(" [") + procedure + QLatin1Char(']');
    const QString uwagi = ErrorMaskSecrets(note);
    QString section;
    // The section follows from the source: one starting with "DAO" is looked up under "DAO", the
    // program's title under "Program", and any other source under its own name.
    if (error.source.left(3) == QLatin1String("DAO"))
        section = QStringLiteral("DAO");
    else if (error.source == ProgramTytul())
        section = QStringLiteral("Program");
    else
        section = error.source;
    const QString polski = ErrorOpisRead(section, error.number);

    if (!okno()) {
        // No windows in this process (a command-line tool): the error goes to
        // the standard error output.
        qWarning().noquote() << QStringLiteral("Błąd programu %1 (%2): %3 %4").arg(error.number)
                                    .arg(error.source, polski, opis)
                             << uwagi;
        return;
    }

    // The hourglass is released first because the next call returns only when the user has closed
    // the dialog.
    Klepsydra::zwolnijWszystkie();
    okno()({error, procedure, opis, uwagi, polski});
}

} // namespace core
