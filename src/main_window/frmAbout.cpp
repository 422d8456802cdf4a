/*
 * Builds the modal box about the program: widgets are placed from twips positions in a dialog of
 * fixed size, then the title, web address, icon and version are filled in. The address label works
 * as a link: the dialog filters the label's events, and a left click leads to labInternet_Click,
 * which takes the address back from the label's tooltip. Title and address are loaded separately,
 * so a failure in one does not cost the other.
 */
#include "main_window/frmAbout.h"

#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "forms_common/windows/windowservices.h"
#include "main_window/pomoc.h"
#include "main_window/toolicons.h"
#include "platform/shell/shell.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace main_window {

using forms_common::TwipsToPixels;

namespace {

// Each number is divided by 15 on its own and any remainder is dropped: 240, 240, 975, 915 gives a
// 65 by 61 pixel label at 16, 16.
void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

} // namespace

// The widgets get the dialog as parent, so Qt deletes them with it.
frmAbout::frmAbout(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("O programie"));
    setModal(true);
    // The outer 5895 x 3870 twips less the frame and the title bar.
    setFixedSize(TwipsToPixels(5805), TwipsToPixels(3420));

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    place(picIcon, 240, 240, 975, 915);
    picIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    labTitle = new QLabel(this);
    labTitle->setObjectName(QStringLiteral("labTitle"));
    place(labTitle, 1560, 240, 4005, 240);
    QFont bold = labTitle->font();
    bold.setBold(true);
    labTitle->setFont(bold);

    Label2 = new QLabel(QStringLiteral("program pakietu Zenkor"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    place(Label2, 1560, 480, 4005, 240);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    place(lblVersion, 1560, 825, 4005, 240);

    labInternet = new QLabel(this);
    labInternet->setObjectName(QStringLiteral("labInternet"));
    place(labInternet, 1560, 2280, 4095, 225);
    QFont link(QStringLiteral("Liberation Sans"));
    link.setPointSizeF(8.25);
    link.setUnderline(true);
    labInternet->setFont(link);
    QPalette pal = labInternet->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    labInternet->setPalette(pal);
    labInternet->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the mouse release is caught by the event filter below.
    labInternet->installEventFilter(this);

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    // Uses the dialog's width, so the fixed size must be set before: 5805 twips are 387 pixels,
    // less 4 on each side leaves a line of 379.
    Line1->setGeometry(TwipsToPixels(60), TwipsToPixels(2715), width() - 2 * TwipsToPixels(60), 2);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    place(cmdOK, 4650, 2925, 1005, 345);
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);   // Esc rejects, which closes too

    // Load; a step that fails leaves its part of the box as it is.
    try {
        labTitle->setText(QStringLiteral("ZNK ") + core::ProgramTytul());
    } catch (...) {
        core::ErrorLog(QStringLiteral("frmAbout::frmAbout"));
    }
    try {
        const QString adres = StronaInternetowa();
        // The tooltip is more than a hint: it is the address that a click opens. If fetching the
        // address throws, both tooltip and text stay empty.
        labInternet->setToolTip(adres);
        labInternet->setText(adres);
    } catch (...) {
        core::ErrorLog(QStringLiteral("frmAbout::frmAbout"));
    }
    // 480 twips ask for a 32 by 32 pixel icon, which sits in the top left corner of the larger
    // label.
    picIcon->setPixmap(ProgramIcon().pixmap(TwipsToPixels(480), TwipsToPixels(480)));
    lblVersion->setText(QStringLiteral("Wersja: ") + core::ProgramWersja());
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast, which is valid only for mouse events. Returning
    // true keeps the handled click from the label; everything else goes to the base class.
    if (watched == labInternet && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        labInternet_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The result of StronaOtworz is not needed, since it tells the user itself when the desktop opened
// nothing. Exceptions are caught here because the call comes from an event handler, and Qt does
// not support letting them pass through its event loop.
void frmAbout::labInternet_Click()
{
    core::Klepsydra hourglass;
    try {
        forms_common::StronaOtworz(this, labInternet->toolTip());
    } catch (...) {
        core::ErrorLog(QStringLiteral("frmAbout::labInternet_Click"));
    }
}

} // namespace main_window
