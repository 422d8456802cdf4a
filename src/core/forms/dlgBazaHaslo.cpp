/*
 * Builds a two-box password dialog, plus two helpers for password boxes: one caps what can be
 * typed, the other empties a box and hands back its text. A caller constructs the dialog, picks a
 * mode once with NoweHaslo, runs it and then looks at Zapisz. The OK handler checks the boxes by
 * the rule of the mode held in m_nowe. After OK the boxes still hold their text, so the caller has
 * to take it out with PoleHaslaWytrzyj; the cancel route empties both itself.
 */
#include "core/forms/dlgBazaHaslo.h"

#include "core/rozmowa.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace core {

namespace {

// Refuses typing beyond the limit; a longer text put there by the program
// (setText is not validated) may still be shortened. The box's text has
// already changed when it is validated, so the last text is kept here.
class LimitValidator : public QValidator {
public:
    // Text already in the box counts as the last text, so a box that is over the limit when the
    // validator is attached can still be edited downwards.
    LimitValidator(QLineEdit *edit, int limit) : QValidator(edit), m_limit(limit), m_last(edit->text())
    {
        // The validator is the context object of the connection, so deleting it in LimitWpisywania
        // also ends the tracking.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_last = text; });
    }
    State validate(QString &input, int &) const override
    {
        // With a limit of 14 and 20 characters set by the program, deleting one (19) is accepted
        // and typing one more (21) is refused. A paste that would pass the limit is refused whole,
        // not cut.
        return input.size() > m_limit && input.size() > m_last.size() ? Invalid : Acceptable;
    }
private:
    int m_limit;
    QString m_last;
};

} // namespace

HasloJawne PoleHaslaWytrzyj(QLineEdit *edit)
{
    if (!edit)
        return HasloJawne();
    // Taken before the box lets go of it: clearing the box moves it to a
    // buffer of its own, and its followers (the limit below) let go too.
    HasloJawne tekst(edit->text());
    edit->clear();
    return tekst;
}

void LimitWpisywania(QLineEdit *edit, int length)
{
    // setValidator neither owns nor deletes the previous validator, which as a child of the box
    // would otherwise stay alive and keep following its text.
    delete edit->validator();
    edit->setValidator(new LimitValidator(edit, length));
}

dlgBazaHaslo::dlgBazaHaslo(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dlgBazaHaslo"));
    setWindowTitle(QStringLiteral("Hasło"));
    setModal(true);

    labOpis = new QLabel(QStringLiteral("Wprowadź"), this);
    txtOpis = new QLineEdit(this);
    txtOpis->setObjectName(QStringLiteral("txtOpis"));
    txtOpis->setEchoMode(QLineEdit::Password);
    labHaslo = new QLabel(QStringLiteral("Potwierdź"), this);
    txtHaslo = new QLineEdit(this);
    txtHaslo->setObjectName(QStringLiteral("txtHaslo"));
    txtHaslo->setEchoMode(QLineEdit::Password);
    labOpis->setBuddy(txtOpis);
    labHaslo->setBuddy(txtHaslo);
    LimitWpisywania(txtOpis, kDlugosc);
    LimitWpisywania(txtHaslo, kDlugosc);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdAnuluj->setObjectName(QStringLiteral("cmdAnuluj"));
    // Without autoDefault this button does not become the default on focus, so Enter presses OK
    // even from here.
    cmdAnuluj->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(labOpis, 0, 0);
    grid->addWidget(txtOpis, 0, 1);
    grid->addWidget(labHaslo, 1, 0);
    grid->addWidget(txtHaslo, 1, 1);
    grid->setColumnMinimumWidth(1, 160);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAnuluj);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &dlgBazaHaslo::cmdOK_Click);
    connect(cmdAnuluj, &QPushButton::clicked, this, &dlgBazaHaslo::cmdAnuluj_Click);

    // Centred on the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // The size must be final before rect() is used to find the centre.
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
    txtOpis->setFocus();
}

// Expects a freshly built dialog: neither branch undoes what the other one sets.
void dlgBazaHaslo::NoweHaslo(bool nowe)
{
    Klepsydra::zwolnijWszystkie();
    if (nowe) {
        m_nowe = true;
        setWindowTitle(QStringLiteral("Wprowadź hasło bazy"));
        cmdOK->setText(QStringLiteral("Zapisz"));
        txtOpis->setFocus();
    } else {
        LimitWpisywania(txtOpis, kDlugoscBazy);
        setWindowTitle(QStringLiteral("Podaj hasło"));
        txtOpis->setEnabled(false);
        txtOpis->setEchoMode(QLineEdit::Normal);
        labOpis->setText(QStringLiteral("Baza"));
        labHaslo->setText(QStringLiteral("Haslo"));
        txtHaslo->setFocus();
    }
}

// Two empty boxes are equal and pass in new-password mode, so further rules for a password are up
// to the caller; database mode refuses an empty one.
void dlgBazaHaslo::cmdOK_Click()
{
    if (m_nowe) {
        if (txtOpis->text() != txtHaslo->text()) {
            Komunikat(this, MessageBox::Warning, QStringLiteral("Hasło"),
                      QStringLiteral("Hasła wprowadzone w polach: 'Wprowadź' i 'Potwierdź' muszą być "
                                     "identyczne. Popraw hasło i spróbuj ponownie."));
            txtHaslo->setFocus();
            txtHaslo->selectAll();
            return;
        }
    } else if (txtHaslo->text().isEmpty()) {
        Komunikat(this, MessageBox::Information, QStringLiteral("Hasło bazy"),
                  QStringLiteral("Wprowadź haslo dostępu do bazy lub naciśnij Anuluj."));
        return;
    }
    Zapisz = true;
    accept();
}

void dlgBazaHaslo::cmdAnuluj_Click()
{
    PoleHaslaWytrzyj(txtOpis);
    PoleHaslaWytrzyj(txtHaslo);
    Zapisz = false;
    // Must name the base class: the overridden reject() calls this method, and an unqualified call
    // would recurse without end.
    QDialog::reject();
}

void dlgBazaHaslo::reject()
{
    cmdAnuluj_Click();
}

} // namespace core
