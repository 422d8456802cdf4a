/*
 * Shows one error in a fixed-size dialog and, when it closes, stores the log choice and may append
 * the error to the log. The text boxes and the err fields must be filled from outside before that,
 * because the mail and the log are made from them. OK, Esc and the close box all end in the
 * finished signal, which runs Form_Unload and from there WriteErrorLog. The abort button takes
 * another path: it asks, marks the dialog as aborted and ends the process without logging.
 */
#include "core/forms/dlgError.h"

#include "core/errormail.h"
#include "core/foldery.h"
#include "core/inifile.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowa.h"
#include "core/errorreport.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdlib>

namespace core {

namespace {

// Positions are given in twips; 15 twips make a pixel.
QRect twips(int x, int y, int w, int h)
{
    // For example (195, 225, 5175, 1410) gives (13, 15, 345, 94). The division is whole-number, so
    // use multiples of 15, as the callers here do, or the remainder is lost.
    return QRect(x / 15, y / 15, w / 15, h / 15);
}

bool askAbort(QWidget *parent)
{
    QMessageBox box(QMessageBox::Question, ProgramTytul(),
                    QStringLiteral("Nastąpi przerwanie działania programu. Wszystkie niezapisane dane "
                                   "zostaną utracone. Kontynuować?"),
                    QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("&Tak"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Nie"), QMessageBox::NoRole);
    // "Nie" is both the default and the escape button, so Enter, Esc and closing the box all keep
    // the program running.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    // Comparing with "Nie" is enough, because closing the box without a click reports the escape
    // button.
    return box.clickedButton() != no;
}

} // namespace

dlgError::dlgError(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgError"));
    setWindowTitle(QStringLiteral("Błąd programu"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kSzerokosc, kWysokosc);

    // Left editable, unlike txtErrorOpis, so what the user changes here is what cmdWyslij_Click
    // passes on.
    txtErrorPolski = new QPlainTextEdit(this);
    txtErrorPolski->setObjectName(QStringLiteral("txtErrorPolski"));
    txtErrorPolski->setGeometry(twips(195, 225, 5175, 1410));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twips(5580, 225, 1035, 345));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);

    cmdPrzerwij = new QPushButton(QStringLiteral("&Przerwij"), this);
    cmdPrzerwij->setObjectName(QStringLiteral("cmdPrzerwij"));
    cmdPrzerwij->setGeometry(twips(5580, 690, 1035, 345));
    // Push buttons in a dialog are autoDefault unless told otherwise. With it off, Enter presses
    // OK even when this button has the focus.
    cmdPrzerwij->setAutoDefault(false);

    cmdSzczegol = new QPushButton(QStringLiteral("&Szczegóły"), this);
    cmdSzczegol->setObjectName(QStringLiteral("cmdSzczegol"));
    cmdSzczegol->setGeometry(twips(5580, 1290, 1035, 345));
    cmdSzczegol->setAutoDefault(false);

    cbrejestr = new QCheckBox(QStringLiteral("Zapisuj błędy do pliku"), this);
    cbrejestr->setObjectName(QStringLiteral("cbrejestr"));
    cbrejestr->setGeometry(twips(195, 1965, 2835, 255));

    labErrorNumber = new QLabel(QStringLiteral("Nr błędu"), this);
    labErrorNumber->setObjectName(QStringLiteral("labErrorNumber"));
    labErrorNumber->setGeometry(twips(3495, 1980, 795, 225));

    txtErrorNumber = new QLineEdit(this);
    txtErrorNumber->setObjectName(QStringLiteral("txtErrorNumber"));
    txtErrorNumber->setGeometry(twips(4425, 1935, 945, 315));
    txtErrorNumber->setReadOnly(true);
    // Disabled as well as read-only, which takes the box out of the Tab order; txtErrorOpis stays
    // enabled so that its long text can be scrolled and copied.
    txtErrorNumber->setEnabled(false);

    labErrorSource = new QLabel(QStringLiteral("Źródło błędu"), this);
    labErrorSource->setObjectName(QStringLiteral("labErrorSource"));
    labErrorSource->setGeometry(twips(2025, 2475, 1095, 210));

    txtErrorSource = new QLineEdit(this);
    txtErrorSource->setObjectName(QStringLiteral("txtErrorSource"));
    txtErrorSource->setGeometry(twips(3225, 2400, 2145, 315));
    txtErrorSource->setReadOnly(true);
    txtErrorSource->setEnabled(false);

    txtErrorOpis = new QPlainTextEdit(this);
    txtErrorOpis->setObjectName(QStringLiteral("txtErrorOpis"));
    txtErrorOpis->setGeometry(twips(195, 2940, 5175, 1065));
    txtErrorOpis->setReadOnly(true);

    cmdWyslij = new QPushButton(QStringLiteral("&Wyślij..."), this);
    cmdWyslij->setObjectName(QStringLiteral("cmdWyslij"));
    cmdWyslij->setGeometry(twips(5580, 3660, 1035, 345));
    cmdWyslij->setAutoDefault(false);

    setTabOrder(txtErrorPolski, cmdOK);
    setTabOrder(cmdOK, cmdPrzerwij);
    setTabOrder(cmdPrzerwij, cmdSzczegol);
    setTabOrder(cmdSzczegol, cbrejestr);
    setTabOrder(cbrejestr, cmdWyslij);

    setDetailsVisible(false);
    cmdOK->setFocus();   // Enter closes the dialog at once

    // Both hooks are called without a check, so a replacement must be a callable function, not an
    // empty one.
    przerwijPytanie = askAbort;
    // _Exit ends the process on the spot: no destructors and no atexit handlers run.
    przerwijProgram = [] { std::_Exit(EXIT_FAILURE); };

    connect(cmdOK, &QPushButton::clicked, this, &dlgError::cmdOK_Click);
    connect(cmdPrzerwij, &QPushButton::clicked, this, &dlgError::cmdPrzerwij_Click);
    connect(cmdSzczegol, &QPushButton::clicked, this, &dlgError::cmdSzczegol_Click);
    connect(cmdWyslij, &QPushButton::clicked, this, &dlgError::cmdWyslij_Click);
    // finished is emitted on accept and on reject, so one connection covers every ordinary way of
    // closing.
    connect(this, &QDialog::finished, this, &dlgError::Form_Unload);
}

// Covers only the number, source and description. The log check box (y 131) and the send button (y
// 244) are not hidden: they lie below the collapsed height of 125 and come into view when the
// height grows to 316.
void dlgError::setDetailsVisible(bool visible)
{
    for (QWidget *w : {static_cast<QWidget *>(labErrorNumber), static_cast<QWidget *>(labErrorSource),
                       static_cast<QWidget *>(txtErrorNumber), static_cast<QWidget *>(txtErrorSource),
                       static_cast<QWidget *>(txtErrorOpis)})
        w->setVisible(visible);
}

void dlgError::cmdOK_Click()
{
    accept();
}

void dlgError::cmdPrzerwij_Click()
{
    if (!przerwijPytanie(this))
        return;
    // Set before the call, because a replaced przerwijProgram may return; Form_Unload then skips
    // the registry and the log.
    m_aborted = true;
    przerwijProgram();
}

void dlgError::cmdSzczegol_Click()
{
    // The focus goes back to "OK" before the button that had it is
    // disabled: Enter then closes the dialog, it never ends the program.
    cmdOK->setFocus();
    setDetailsVisible(true);
    // There is no way back to the small size, so the button is disabled after its single use.
    setFixedSize(kSzerokosc, kWysokoscSzczegoly);
    cmdSzczegol->setEnabled(false);
}

void dlgError::cmdWyslij_Click()
{
    // Sends the boxes as they stand at the click; errFunkcja and errUwagi are not passed. The
    // dialog stays open.
    MailBladWyslij(txtErrorNumber->text(), txtErrorSource->text(), txtErrorPolski->toPlainText(),
                   txtErrorOpis->toPlainText());
}

void dlgError::Form_Unload()
{
    // One dialog object is handled once: if it is shown and closed again, nothing more is stored
    // or logged.
    if (m_unloaded || m_aborted)
        return;
    m_unloaded = true;
    // Written before the log is tried and also when the box is clear, so the choice is kept even
    // if logging fails.
    RegWrite(ProgramKluczBiezacy(), QStringLiteral("Zapisz błędy"),
             cbrejestr->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (cbrejestr->isChecked()) {
        QString blad;
        if (!WriteErrorLog(&blad))
            Komunikat(parentWidget(), MessageBox::Warning, ProgramTytul(),
                      QStringLiteral("Błąd nie został zapisany w dzienniku błędów. ") + blad);
    }
}

// Loads the whole log, adds one section and saves it all back, which is why the lock has to span
// both the load and the save.
bool dlgError::WriteErrorLog(QString *blad)
{
    const QString program = ProgramTytul() + QStringLiteral(" ver. ") + ProgramWersja();
    const QString file = ErrorLogPath();
    const QDateTime now = QDateTime::currentDateTime();
    const QString base = now.toString(QStringLiteral("dd.MM.yyyy HH:mm"));

    // Copies of the program write one log: one writer at a time.
    QLockFile lock(file + QStringLiteral(".lock"));
    // A lock older than 10 seconds may be taken over, so a copy that died while writing does not
    // block the log. The lock is released when `lock` goes out of scope, on the early return too.
    lock.setStaleLockTime(10000);
    lock.tryLock(2000);

    // UTF-8, as Linux tools read a text file; an older log in the
    // Windows-1250 code page is read as such and written back in UTF-8.
    IniFile ini(IniFile::Kodowanie::Utf8);
    // A log that is there but cannot be read is not written over.
    if (!ini.load(file) && QFileInfo::exists(file)) {
        if (blad)
            *blad = QStringLiteral("Nie można odczytać dziennika błędów %1; pozostaje bez zmian. Sprawdź prawa "
                                   "dostępu do pliku.")
                        .arg(QDir::toNativeSeparators(file));
        return false;
    }
    // A second error in the same minute gets a section of its own.
    QString section = base;
    // Numbering starts at 2 because the first error has the bare time: "14:05", then "14:05 (2)",
    // then "14:05 (3)".
    for (int n = 2; ini.hasSection(section); ++n)
        section = base + QStringLiteral(" (%1)").arg(n);
    ini.setValue(section, QStringLiteral("Program"), program);
    ini.setValue(section, QStringLiteral("Źródło"), txtErrorSource->text());
    ini.setValue(section, QStringLiteral("Numer"), txtErrorNumber->text());
    ini.setValue(section, QStringLiteral("Obiekt"), errFunkcja);
    // Falls back to the details box when the reporter left errOpis empty.
    ini.setValue(section, QStringLiteral("Opis"), errOpis.isEmpty() ? txtErrorOpis->toPlainText() : errOpis);
    if (!errUwagi.isEmpty())
        ini.setValue(section, QStringLiteral("Uwagi"), errUwagi);
    return ini.save(file, blad);
}

} // namespace core
