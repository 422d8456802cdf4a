#pragma once

// A small list window over the fixture table "lista", as a later list window
// plugs into the list services: a grid over a GridModel, answering WndGrid.
// Used by the list-service tests and their viewer.

#include "forms_common/grid/gridmodel.h"
#include "forms_common/windows/windowmembers.h"
#include "platform/db/database.h"

#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

using forms::grid::ColumnFormat;
using forms::grid::GridModel;
using forms::grid::ListQuery;
using forms_common::WndGrid;

// A list window as a later one plugs into the services: a grid over the
// fixture table "lista" (column 4 hidden), answering WndGrid.
class TestList : public QWidget, public WndGrid {
public:
    TestList(const QString &name, platform::db::Database &db, const QString &condition = {})
    {
        setObjectName(name);
        setWindowTitle(name);
        forms_common::FormTagSet(this, QStringLiteral("kartoteka"));
        model = new GridModel(db, this);
        ListQuery q;
        q.fields = {{QStringLiteral("lista.kod"), QStringLiteral("Rodzaj")},
                    {QStringLiteral("lista.nazwa"), QStringLiteral("Nazwa")},
                    {QStringLiteral("lista.kwota"), QStringLiteral("Kwota"), ColumnFormat::Money},
                    {QStringLiteral("lista.data"), QStringLiteral("Data"), ColumnFormat::Date},
                    {QStringLiteral("lista.uwagi"), QStringLiteral("Uwagi"), ColumnFormat::Text, true}};
        q.from = QStringLiteral("lista");
        if (!condition.isEmpty())
            q.conditions = {{condition, {}}};
        q.rowId = QStringLiteral("lista.id");
        q.standardOrder = QStringLiteral("lista.id ");
        q.standardColumn = -1;
        model->setQuery(q);
        model->setSortOrder(QStringLiteral("lista.id "));
        model->refresh();
        view = new QTableView(this);
        view->setModel(model);
        view->setColumnHidden(4, true);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(view);
        resize(600, 400);
    }
    QTableView *grid() override { return view; }
    GridModel *DataSource() override { return model; }

    GridModel *model;
    QTableView *view;
};

// The fixture table "lista": four rows of settled documents' kinds, names
// with Polish letters, amounts, dates and a hidden remark.
inline void fillLista(platform::db::Database &db, int extraRows = 0)
{
    db.execute(QStringLiteral("CREATE TABLE lista (id INTEGER PRIMARY KEY, kod TEXT, nazwa TEXT, kwota INTEGER, "
                              "data TEXT, uwagi TEXT)"));
    db.execute(QStringLiteral(
        "INSERT INTO lista (id, kod, nazwa, kwota, data, uwagi) VALUES "
        "(1, 'SPR', 'Łukasz Nowak', 12345000, '2026-12-01', 'klucz-7'), "
        "(2, 'SPZ', 'Zofia Ala', 50000, '2026-12-02', NULL), "
        "(3, 'UMW', 'łódź', NULL, '2026-11-30', 'x'), "
        "(4, 'SPR', 'Ala', 10000, '2026-12-03', NULL)"));
    for (int i = 0; i < extraRows; ++i)
        db.execute(QStringLiteral("INSERT INTO lista (kod, nazwa) VALUES ('ZZZ', 'wiersz')"));
}

