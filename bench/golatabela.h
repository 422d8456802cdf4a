#pragma once

// The floor of a list window: what its rows cost without the window. The
// list's own query (its count and its first page, in its order, with the
// same conditions and values) read through the database layer, each value
// made text, and a bare QTableView of the window's size painting those
// rows from a QStandardItemModel.
//
//   const double ms = bench::golaTabela(db, *window->DataSource(), window->size());

#include "forms_common/grid/gridmodel.h"
#include "platform/db/database.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTableView>

namespace bench {

// Milliseconds.
inline double golaTabela(platform::db::Database &db, const forms::grid::GridModel &lista, const QSize &rozmiar,
                         int wierszy = 50)
{
    const forms::grid::ListQuery &q = lista.query();
    QElapsedTimer t;
    t.start();
    const qint64 ile =
        db.scalar(QStringLiteral("SELECT count(*) FROM ") + q.fromSqlFor({}) + q.countWhereClause(), q.countWhereParams())
            .toLongLong();
    QStandardItemModel model(0, int(q.fields.size()));
    platform::db::Cursor c =
        db.cursor(q.listSql(lista.orderKeys()) + QStringLiteral(" LIMIT %1").arg(wierszy), q.whereParams());
    while (c.next()) {
        QList<QStandardItem *> wiersz;
        for (int i = 0; i < int(q.fields.size()); ++i)
            wiersz << new QStandardItem(c.value(i).toString());
        model.appendRow(wiersz);
    }
    QTableView widok;
    widok.setModel(&model);
    widok.resize(rozmiar);
    widok.show();
    widok.repaint();
    QApplication::processEvents();
    benchmark::DoNotOptimize(ile);
    return double(t.nsecsElapsed()) / 1e6;
}

// Opens and paints the window `otworz()` makes, once an iteration (timed,
// its closing too), and after each opening, untimed, its floor (golaTabela
// over the window's list): the counter "gola_ms" is the floor's mean.
template <typename Otworz>
void oknoIGolaTabela(benchmark::State &state, platform::db::Database &db, Otworz otworz)
{
    double gola = 0;
    for (auto _ : state) {
        auto w = otworz();
        state.PauseTiming();
        gola += golaTabela(db, *w->DataSource(), w->size());
        state.ResumeTiming();
    }
    state.counters["gola_ms"] = gola / double(state.iterations());
}

} // namespace bench
