/*
 * Lists the users who may log into a database and passes the chosen one to the password prompt.
 * BazaListy must come before showing, since the show event fills the list from that database. OK
 * and activating a row share one handler, which runs dlgUserHaslo and closes the list only if the
 * prompt reports "Ok"; otherwise the list stays open for another choice.
 */
#include "core/forms/dlgUserLista.h"

#include "core/forms/dlgUserHaslo.h"
#include "core/errorreport.h"
#include "core/logowanie.h"
#include "core/rozmowa.h"
#include "platform/controls/wollist.h"
#include "platform/db/database.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace core {

dlgUserLista::dlgUserLista(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dlgUserLista"));
    setWindowTitle(QStringLiteral("Logowanie do bazy"));
    setModal(true);

    lstUzyt = new platform::controls::WolList(this);
    lstUzyt->setObjectName(QStringLiteral("lstUzyt"));
    lstUzyt->setMinimumSize(260, 180);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdAnuluj->setObjectName(QStringLiteral("cmdAnuluj"));
    cmdAnuluj->setAutoDefault(false);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAnuluj);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(lstUzyt);
    layout->addLayout(buttons);
    // A fixed dialog frame: the user neither resizes nor maximises it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &dlgUserLista::cmdOK_Click);
    connect(cmdAnuluj, &QPushButton::clicked, this, &dlgUserLista::cmdAnuluj_Click);
    connect(lstUzyt, &platform::controls::WolList::rowActivated, this, &dlgUserLista::cmdOK_Click);
}

void dlgUserLista::BazaListy(platform::db::Database *db)
{
    m_db = db;
    const QString file = db ? PlikNazwa(db->path()) : QString();
    // Drops the last four characters, a dot and a three-letter extension: "baza.abc" becomes
    // "baza". With no database the name is empty and stays so, as left() returns the whole string
    // for a negative length.
    setWindowTitle(QStringLiteral("Logowanie do: ") + file.left(file.size() - 4));
}

void dlgUserLista::Wypelnij()
{
    // Runs at each showing, so the old rows have to go first.
    lstUzyt->clearRows();
    if (!m_db)
        return;
    try {
        // The users are fetched once, before the first row is added, so a failed read leaves the
        // list empty.
        for (const UzytkownikLogowania &u : UzytkownicyLogowania(*m_db))
            lstUzyt->addRow(u.tekst(), u.id);
        // Comes after the rows, because the user to preselect must already be among them.
        lstUzyt->setKey(WybranyUzytkownik);
    } catch (...) {
        ErrorReport(windowTitle() + QStringLiteral(":Form_Activate"));
    }
}

void dlgUserLista::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    Wypelnij();
    Klepsydra::zwolnijWszystkie();
}

void dlgUserLista::cmdOK_Click()
{
    // The selected row, the one that looks chosen (the arrow keys select the
    // row they move to).
    const QList<QListWidgetItem *> chosen = lstUzyt->selectedItems();
    if (chosen.isEmpty())
        return;
    const QString id = lstUzyt->keyAt(lstUzyt->row(chosen.constFirst())).toString();
    dlgUserHaslo prompt(this);
    prompt.BazaHasla(m_db);
    // The move below needs the final size. A prompt 150 pixels high starts 136 above the list's
    // bottom edge (150 / 1.1, cut) and 66 to the right of its left edge.
    prompt.adjustSize();
    // Beside the list, over its lower part.
    prompt.move(x() + 1000 / 15, y() + frameGeometry().height() - int(prompt.frameGeometry().height() / 1.1));
    // Reads the user at once, so the database must already be set.
    prompt.setIndoso(id);
    prompt.exec();
    if (prompt.tag == QLatin1String("Ok")) {
        tag = QStringLiteral("Ok");
        WybranyUzytkownik = id;
        accept();
    }
}

void dlgUserLista::cmdAnuluj_Click()
{
    tag = QStringLiteral("Anuluj");
    // The qualified call avoids endless recursion through the override below.
    QDialog::reject();
}

void dlgUserLista::reject()
{
    cmdAnuluj_Click();
}

} // namespace core
