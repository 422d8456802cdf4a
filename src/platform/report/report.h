#pragma once

// The band report engine, part 2: a loaded report, its data and its output.
//
//     Report r(design);                          // a copy the program may change
//     r.setRows([&] { return queryRows(db, sql, params); });
//     r.object("nagRap1")->text = "Firma";      // style and fill by name
//     r.setLogo(image);                          // pictures named "picLogo"
//     int pages = r.paginate();                  // one pass over the rows
//     r.writePdf("/tmp/raport.pdf");             // or print(printer), pageImage(0, 96)
//
// Rows are read forward, one at a time, and pages are drawn as they are laid
// out: neither rows nor pages are kept. Pagination keeps, per page, only
// where the page starts (the row, the band within it, the running sums), so
// one page can be drawn again without laying out the pages before it (the
// preview). Memory grows with the number of pages, by a few hundred bytes
// each, never with the number of rows.
//
// Format events: a function per section name that runs each time that
// section is laid out, with the report and the current row; it may change
// the report's objects (a picture, a height) for that one printing.

#include "platform/report/reportdesign.h"
#include "platform/report/rowsource.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace platform::report {

// The row a section shows, as a format event reads it.
class CurrentRow {
public:
    CurrentRow(const RowSource *source, const QVariantList *values) : m_source(source), m_values(values) {}
    bool isValid() const { return m_source && m_values; }
    // The value of a column by name (RowSource::find); null when none.
    QVariant value(const QString &name) const;
    // The column of a name (-1 none) and the value of a column by index.
    int find(const QString &name) const { return m_source ? m_source->find(name) : -1; }
    QVariant at(int index) const { return m_values && index >= 0 ? m_values->value(index) : QVariant(); }
private:
    const RowSource *m_source;
    const QVariantList *m_values;
};

// The text a field object shows for a column's value, as it is drawn
// (money with grosze and thousands, dates dd.MM.yyyy, Yes/No as Tak/Nie).
QString formatFieldValue(const ReportObject &object, const QVariant &value);

// Thrown out of a pass when the progress function asked to stop.
struct Przerwano : std::exception {
    const char *what() const noexcept override { return "przerwano"; }
};

// What a long pass is doing when it reports its progress.
enum class Etap {
    Uklad,    // laying the pages out: `zrobione` pages so far, `wszystkie` 0
    Strony,   // drawing pages (print, PDF): `zrobione` of `wszystkie`
    Wiersze,  // reading the rows (the exports): `zrobione` of `wszystkie` (0: not known)
};
// Called now and then during a pass; false stops it (Przerwano is thrown).
using Postep = std::function<bool(Etap etap, qint64 zrobione, qint64 wszystkie)>;

class Report {
public:
    explicit Report(ReportDesign design);
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    ReportDesign &design() { return m_design; }
    const ReportDesign &design() const { return m_design; }
    // The first object of that name; nullptr when the design has none.
    ReportObject *object(const QString &name) { return m_design.object(name); }
    Section *section(const QString &name) { return m_design.section(name); }
    // Sets the text of a text object; false when there is none of that name.
    bool setText(const QString &name, const QString &text);

    // The data: a function that opens the rows from their start; called
    // once per pass (pagination, each output). Without rows the report has
    // one pass over no rows (report header and footer only).
    void setRows(RowSourceFactory open) { m_open = std::move(open); invalidate(); }

    // The design's picture property: every picture object named "picLogo"
    // (and any named in logoObjects) shows it when set.
    void setLogo(const QImage &logo) { m_logo = logo; }
    const QImage &logo() const { return m_logo; }
    QStringList logoObjects{QStringLiteral("picLogo")};

    using FormatEvent = std::function<void(Report &, Section &, const CurrentRow &row)>;
    void onFormat(const QString &sectionName, FormatEvent event) { m_events[sectionName] = std::move(event); }

    // The page-number texts (FieldSource::PageNofM).
    QString pageNofM = QStringLiteral("Strona %1 z %2");

    // The progress of every later pass (empty: none).
    void setPostep(Postep postep) { m_postep = std::move(postep); }
    // A step of work on the report's rows outside its own passes (an
    // export's writers): told to that progress as a pass's step is;
    // Przerwano when it asks to stop.
    void krok(Etap etap, qint64 zrobione, qint64 wszystkie) { zglos(etap, zrobione, wszystkie); }

    // Lays the whole report out once (reading every row) and returns its
    // number of pages (at least 1). Throws what the rows throw.
    int paginate();
    int pageCount();                                   // paginates when needed
    // Forgets the pagination (after the design or the data changed).
    void invalidate();

    // Output. Pages are numbered from 0 here; `from`/`to` limit the pages
    // (inclusive, -1 to the end). The device's page layout is set from the
    // design (paper, orientation, no device margins).
    void print(QPagedPaintDevice &device, int from = 0, int to = -1, int copies = 1, bool collate = false);
    // Writes a PDF through platform::files::ZapisPliku: the old file stays
    // until the new one is whole. False with `error` (a Polish sentence) on
    // a failure; Przerwano when stopped (the old file stays too).
    bool writePdf(const QString &path, int from = 0, int to = -1, QString *error = nullptr, int copies = 1,
                  bool collate = false);
    // One page as a picture at `dpi` dots per inch, white background.
    QImage pageImage(int page, double dpi = 96);
    // Draws one page with the painter at twip coordinates (the caller sets
    // the transform from twips to its device).
    void drawPage(QPainter &painter, int page);

    // Reads the rows once from their start, in order (the exports).
    void forEachRow(const std::function<void(const CurrentRow &row)> &f);
    // The number of rows whose detail band lies on the pages before `page`
    // (from 0; the page count gives all rows). Paginates when needed.
    qint64 rowsBeforePage(int page);

    // The values that the last pass produced (for tests and the summary
    // formatting): the report-level sum of a money column, in ten-thousandths.
    qint64 reportSum(const QString &column) const;

private:
    struct Checkpoint;
    struct Pass;
    void prepare();
    std::unique_ptr<Pass> startPass();
    bool runPage(Pass &pass, QPainter *painter);
    void ensurePaginated();
    void zglos(Etap etap, qint64 zrobione, qint64 wszystkie);

    ReportDesign m_design;
    RowSourceFactory m_open;
    QImage m_logo;
    std::map<QString, FormatEvent> m_events;
    std::vector<Checkpoint> m_pages;     // the start of every page after pagination
    bool m_paginated = false;
    std::map<QString, qint64> m_lastSums;
    qint64 m_rowCount = 0;
    Postep m_postep;
};

} // namespace platform::report
