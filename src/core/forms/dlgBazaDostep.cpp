/*
 * Lets one user's access to each register be viewed and changed in a grid with one row per
 * register. Odczyt must run before the dialog is shown: it sets the user whose rights are edited
 * and fills the rows from the stored UPR and WYK lists. Each row carries its table and register
 * id, from which cmbOk_Click builds the list handed to DostepZapisz. Nothing is stored before OK,
 * so cancelling just drops the edits.
 */
#include "core/forms/dlgBazaDostep.h"

#include "core/basepar.h"
#include "core/baza.h"
#include "core/errorreport.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "platform/controls/wolparam.h"
#include "platform/db/database.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace core {

using platform::controls::WolParam;

// Without a database the dialog works on BazaDb. Only the pointer is kept, so a database passed in
// must outlive the dialog.
dlgBazaDostep::dlgBazaDostep(QWidget *parent, platform::db::Database *db)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ask(&RozmowaOkna()), m_db(db ? db : &BazaDb)
{
    setObjectName(QStringLiteral("dlgBazaDostep"));
    setWindowTitle(QStringLiteral("Dostęp użytkownika do rejestrów"));
    setModal(true);

    labUser = new QLabel(QStringLiteral("Użytkownik:"), this);
    txtUser = new QLineEdit(this);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    txtUser->setReadOnly(true);
    txtUser->setFocusPolicy(Qt::NoFocus);
    parDostep = new WolParam(this);
    parDostep->setObjectName(QStringLiteral("parDostep"));
    parDostep->setDatabase(m_db);
    parDostep->setColumnTitles(QStringLiteral("Rodzaj: Nazwa rejestru"), QStringLiteral("Dostęp"));
    parDostep->setCaptionColumnWidth(3600 / 15);
    parDostep->horizontalHeader()->setStretchLastSection(true);
    parDostep->setMinimumSize(400, 260);
    cmbOk = new QPushButton(QStringLiteral("OK"), this);
    cmbOk->setObjectName(QStringLiteral("cmbOk"));
    cmbOk->setDefault(true);
    cbAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cbAnuluj->setObjectName(QStringLiteral("cbAnuluj"));
    // Without this the button would become the default one when it gets the focus; OK is to stay
    // the default throughout.
    cbAnuluj->setAutoDefault(false);

    auto *user = new QHBoxLayout;
    user->addWidget(labUser);
    user->addWidget(txtUser, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmbOk);
    buttons->addWidget(cbAnuluj);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(user);
    layout->addWidget(parDostep, 1);
    layout->addLayout(buttons);

    connect(cmbOk, &QPushButton::clicked, this, &dlgBazaDostep::cmbOk_Click);
    connect(cbAnuluj, &QPushButton::clicked, this, &dlgBazaDostep::cbAnuluj_Click);
}

void dlgBazaDostep::Odczyt(const QString &program, const QString &userId, const QString &listText)
{
    // Set before any return, because the parameter names read here and the save in cmbOk_Click
    // both depend on it.
    m_user = userId;
    // The surname and first name only: what follows the id, the mark "(A)"
    // and the tab.
    const qsizetype tab = listText.indexOf(QLatin1Char('\t'));
    // With a tab, "AB (A)", tab, "Surname Name" gives "Surname Name". Without one the id is cut
    // off by its length: for the id "AB", "AB Surname Name" loses two characters and then the
    // leading space.
    txtUser->setText(tab >= 0 ? listText.mid(tab + 1) : listText.mid(userId.size()).trimmed());
    if (program != QLatin1String("PE"))
        return;
    // The three tables share one try. If the second fails, the rows of the first stay in the grid
    // and the third is not attempted.
    try {
        DostepRejestryDodaj(DostepTytul(QStringLiteral("swrka")), QStringLiteral("swrka"), QStringLiteral("indrka"));
        DostepRejestryDodaj(DostepTytul(QStringLiteral("swrba")), QStringLiteral("swrba"), QStringLiteral("indrba"));
        DostepRejestryDodaj(DostepTytul(QStringLiteral("swrpb")), QStringLiteral("swrpb"), QStringLiteral("indrpb"));
    } catch (...) {
        ErrorReport(windowTitle() + QStringLiteral(":Odczyt"));
    }
}

void dlgBazaDostep::DostepRejestryDodaj(const QString &title, const QString &table, const QString &keyColumn)
{
    // Lists that cannot be read leave their table out of the editor (the
    // failure goes to the caller): shown empty, they would be stored empty.
    const std::vector<PrawoRejestru> upr =
        UprLista(BaseParReadChecked(*m_db, QStringLiteral("UPR") + m_user + table, QString(), true));
    // Both lists and the table are read before the first row is added, so a failed read leaves no
    // partial set of rows for this table.
    const std::vector<int> wyk =
        WykLista(BaseParReadChecked(*m_db, QStringLiteral("WYK") + m_user + table, QString(), true));
    // The table and key names are this program's own, never typed.
    const platform::db::RecordSet rs =
        m_db->snapshot(QStringLiteral("SELECT %1, nazwa FROM %2 ORDER BY nazwa").arg(keyColumn, table));
    for (const QVariantList &row : rs.rows()) {
        const int id = int(row[0].toLongLong());
        WolParam::RowSpec wiersz;
        wiersz.caption = title + QStringLiteral(" / ") + row[1].toString();
        wiersz.key = QString::number(id);
        // The id alone is not enough to tell rows apart, since the three tables may use the same
        // numbers; group and key together identify the register when the rows are read back.
        wiersz.group = table;
        wiersz.kind = QStringLiteral("COMBO");
        wiersz.source = QStringLiteral("LIST p;Podgląd|e;Edycja|x;Brak");
        wiersz.valueType = QStringLiteral("TEXT");
        wiersz.nullText = QStringLiteral("(wg uprawnień)");
        const auto has = [&](QChar prawo) {
            return std::any_of(upr.begin(), upr.end(), [&](const PrawoRejestru &p) { return p.id == id && p.prawo == prawo; });
        };
        // The order sets the precedence: edit, then view, then hidden. If register 7 has both 'e'
        // and 'p' in UPR, the row shows "e"; if it has 'p' and is also in WYK, it shows "p". With
        // no match the value stays unset, which the grid presents as "(wg uprawnień)".
        if (has(QLatin1Char('e')))
            wiersz.value = QStringLiteral("e");
        else if (has(QLatin1Char('p')))
            wiersz.value = QStringLiteral("p");
        else if (std::find(wyk.begin(), wyk.end(), id) != wyk.end())
            wiersz.value = QStringLiteral("x");
        parDostep->addRow(wiersz);
    }
}

void dlgBazaDostep::cmbOk_Click()
{
    std::vector<DostepWiersz> rows;
    // Reading starts at row 1: when rows() is 4, rows 1 to 3 are taken.
    for (int r = 1; r < parDostep->rows(); ++r) {
        const QString value = parDostep->rowValue(r).toString();
        // An unset row is passed on as a null QChar rather than left out, so DostepZapisz receives
        // every row read, including those where the user has cleared a right. Otherwise the first
        // character is the code: 'p', 'e' or 'x'.
        rows.push_back({parDostep->rowGroup(r), parDostep->rowKey(r).toInt(),
                        value.isEmpty() ? QChar() : value.front()});
    }
    // The dialog closes only when the save reports success; otherwise it stays open with the
    // choices still in the grid.
    if (DostepZapisz(*m_db, m_user, rows, *ask))
        accept();
}

void dlgBazaDostep::cbAnuluj_Click()
{
    reject();
}

} // namespace core
