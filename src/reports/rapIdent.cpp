/*
 * Edits report identifiers in a two-column grid whose rows are added one at a time by OdczytIdent.
 * Each row carries its own parameter key, so OK can write the values straight back from the grid
 * with no separate list of templates. One read-only test governs how a value is read, whether OK
 * is enabled and whether anything is saved.
 */
#include "reports/rapIdent.h"

#include "core/basepar.h"
#include "core/errorreport.h"
#include "core/kontekst.h"
#include "forms_common/list/pasma.h"
#include "platform/controls/wolparam.h"
#include "platform/db/database.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

rapIdent::rapIdent(platform::db::Database &db, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_db(db)
{
    setObjectName(QStringLiteral("rapIdent"));
    setWindowTitle(QStringLiteral("Identyfikatory raportów"));
    auto *l = new QVBoxLayout(this);
    gridIdent = new platform::controls::WolParam(this);
    gridIdent->setObjectName(QStringLiteral("gridIdent"));
    gridIdent->setColumnTitles(QStringLiteral("Nazwa raportu"), QStringLiteral("Identyfikator"));
    gridIdent->setCaptionColumnWidth(4000 / 15);
    gridIdent->setMinimumSize(460, 260);
    l->addWidget(gridIdent, 1);
    l->addLayout(forms_common::przyciskiOkna(this,
                                             {{"cmdZapisz", QStringLiteral("OK"), &cmdZapisz},
                                              {"cmdAnuluj", QStringLiteral("Anuluj"), &cmdAnuluj}},
                                             {.enterNaPrzycisku = true}));
    cmdZapisz->setEnabled(!tylkoOdczyt());
    connect(cmdZapisz, &QPushButton::clicked, this, &rapIdent::cmdZapisz_Click);
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
}

bool rapIdent::tylkoOdczyt() const
{
    return core::KontekstOkien().tylkoOdczyt();
}

void rapIdent::OdczytIdent(const QString &nazwa, const QString &symbol)
{
    QString wartosc;
    // A read-only session uses a plain SELECT, because BaseParRead may create the missing entry.
    // An error here is logged and the row still appears, with an empty value; the other branch
    // lets its exceptions reach the caller.
    if (tylkoOdczyt()) {
        try {
            wartosc = m_db.scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = ?"), {symbol}).toString();
        } catch (...) {
            core::ErrorLog(QStringLiteral("rapIdent::OdczytIdent"));
        }
    } else {
        wartosc = core::BaseParRead(m_db, symbol, QString());
    }
    platform::controls::WolParam::RowSpec r;
    r.caption = nazwa;
    r.key = symbol;
    r.kind = QStringLiteral("TEXT");
    r.value = wartosc;
    r.maxLength = 20;
    gridIdent->addRow(r);
}

void rapIdent::cmdZapisz_Click()
{
    // Tested again although the button is disabled, since this method is public and can be called
    // without a click.
    if (tylkoOdczyt())
        return;
    // Starts at row 1, so row 0 is never stored.
    for (int i = 1; i < gridIdent->rows(); ++i)
        core::BaseParSave(m_db, gridIdent->rowKey(i), gridIdent->rowValue(i).toString());
    accept();
}

} // namespace reports
