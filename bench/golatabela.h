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

namespace detail {

// The rows of `c` made text in a QStandardItemModel of `kolumn` columns,
// shown by a bare QTableView of `rozmiar`, painted.
inline void pokazGolo(platform::db::Cursor &c, int kolumn, const QSize &rozmiar)
{
    QStandardItemModel model(0, kolumn);
    while (c.next()) {
        QList<QStandardItem *> wiersz;
        for (int i = 0; i < kolumn; ++i)
            wiersz << new QStandardItem(c.value(i).toString());
        model.appendRow(wiersz);
    }
    QTableView widok;
    widok.setModel(&model);
    widok.resize(rozmiar);
    widok.show();
    widok.repaint();
    QApplication::processEvents();
}

} // namespace detail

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
    platform::db::Cursor c =
        db.cursor(q.listSql(lista.orderKeys()) + QStringLiteral(" LIMIT %1").arg(wierszy), q.whereParams());
    detail::pokazGolo(c, int(q.fields.size()), rozmiar);
    benchmark::DoNotOptimize(ile);
    return double(t.nsecsElapsed()) / 1e6;
}

// The floor of a window that shows every row of its own statement (an
// editor's lines): `sql` with `params` read through the database layer,
// its `kolumn` columns made text and painted by a bare table of `rozmiar`.
// Milliseconds.
inline double golaTabela(platform::db::Database &db, const QString &sql, const platform::db::Params &params,
                         int kolumn, const QSize &rozmiar)
{
    QElapsedTimer t;
    t.start();
    platform::db::Cursor c = db.cursor(sql, params);
    detail::pokazGolo(c, kolumn, rozmiar);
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
