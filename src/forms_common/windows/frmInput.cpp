/*
 * Builds a fixed-size prompt dialog and records in Ok how it was left. Each way out sets Ok anew,
 * so read it after the dialog ends, together with the text in txtInput, which is accepted even
 * when empty.
 */
#include "forms_common/windows/frmInput.h"
#include "forms_common/windows/windowservices.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace forms_common {

frmInput::frmInput(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmInput"));
    // The 30 comes off after the conversion, so it is pixels, not twips.
    setFixedSize(TwipsToPixels(5700), TwipsToPixels(2085) - 30);
    labOpis = new QLabel(QStringLiteral("Wprowadź dane..."), this);
    labOpis->setObjectName(QStringLiteral("labOpis"));
    labOpis->setGeometry(TwipsRect(120, 120, 5400, 480));
    labOpis->setWordWrap(true);
    labOpis->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtInput = new QLineEdit(this);
    txtInput->setObjectName(QStringLiteral("txtInput"));
    txtInput->setGeometry(TwipsRect(120, 660, 5400, 330));
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(TwipsRect(2940, 1140, 1215, 375));
    cmdOk->setDefault(true);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdAnuluj->setObjectName(QStringLiteral("cmdAnuluj"));
    cmdAnuluj->setGeometry(TwipsRect(4290, 1140, 1215, 375));
    // With a buddy set, a single ampersand in a plain-text prompt marks a shortcut key; a literal
    // one must be doubled.
    labOpis->setBuddy(txtInput);
    connect(cmdOk, &QPushButton::clicked, this, &frmInput::cmdOk_Click);
    connect(cmdAnuluj, &QPushButton::clicked, this, &frmInput::cmdAnuluj_Click);
    // Escape rejects the dialog: the same as "Anuluj".
    connect(this, &QDialog::rejected, this, [this] { Ok = false; });
}

void frmInput::cmdOk_Click()
{
    // Set before accept(), whose signals may run handlers that read Ok.
    Ok = true;
    accept();
}

void frmInput::cmdAnuluj_Click()
{
    Ok = false;
    reject();
}

void frmInput::closeEvent(QCloseEvent *event)
{
    Ok = false;
    QDialog::closeEvent(event);
}

} // namespace forms_common
