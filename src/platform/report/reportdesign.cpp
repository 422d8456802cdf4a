/*
 * Builds a report design in memory and finds its parts again by name. The static factories each
 * return a finished object by value, `Section::add` stores a copy of it in a section, and
 * `addSection` appends sections to the design. Lookups walk the same lists in insertion order and
 * return pointers into them, so a change made through such a pointer changes the design itself.
 */
#include "platform/report/reportdesign.h"

namespace platform::report {

namespace {
// Sets only what all kinds share; whatever a factory doesn't set afterwards keeps the default from
// `ReportObject`.
ReportObject make(ObjectKind kind, const QString &name, int left, int top, int width, int height)
{
    ReportObject o;
    o.kind = kind;
    o.name = name;
    o.left = left;
    o.top = top;
    o.width = width;
    o.height = height;
    return o;
}
} // namespace

ReportObject ReportObject::label(const QString &name, int left, int top, int width, int height,
                                const QString &text)
{
    ReportObject o = make(ObjectKind::Text, name, left, top, width, height);
    o.text = text;
    return o;
}

ReportObject ReportObject::field(const QString &name, int left, int top, int width, int height,
                                 const QString &column, FieldFormat format)
{
    ReportObject o = make(ObjectKind::Field, name, left, top, width, height);
    o.column = column;
    o.format = format;
    // Right alignment lets the digits of a column line up; other formats keep the default
    // alignment.
    if (format == FieldFormat::Money || format == FieldFormat::Number)
        o.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return o;
}

ReportObject ReportObject::sum(const QString &name, int left, int top, int width, int height,
                               const QString &column, int level)
{
    // Going through `field` with Money also brings the right alignment; only the source and level
    // are then changed.
    ReportObject o = field(name, left, top, width, height, column, FieldFormat::Money);
    o.source = FieldSource::Sum;
    o.level = level;
    return o;
}

ReportObject ReportObject::special(const QString &name, int left, int top, int width, int height,
                                   FieldSource source)
{
    ReportObject o = make(ObjectKind::Field, name, left, top, width, height);
    o.source = source;
    if (source == FieldSource::Count)
        o.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return o;
}

ReportObject ReportObject::line(const QString &name, int left, int top, int width, int height)
{
    return make(ObjectKind::Line, name, left, top, width, height);
}

ReportObject ReportObject::box(const QString &name, int left, int top, int width, int height)
{
    return make(ObjectKind::Box, name, left, top, width, height);
}

ReportObject ReportObject::image(const QString &name, int left, int top, int width, int height,
                                 const QImage &picture)
{
    ReportObject o = make(ObjectKind::Picture, name, left, top, width, height);
    o.picture = picture;
    return o;
}

// The returned reference is to the stored copy: later changes to the argument don't reach the
// section.
ReportObject &Section::add(const ReportObject &object)
{
    objects.push_back(object);
    return objects.back();
}

ReportObject *Section::object(const QString &objectName)
{
    for (ReportObject &o : objects)
        if (o.name == objectName)
            return &o;
    return nullptr;
}

Section &ReportDesign::addSection(SectionKind kind, int height, const QString &sectionName)
{
    Section s;
    s.kind = kind;
    s.height = height;
    // The number counts the named sections too: an unnamed section added after two others becomes
    // "Section3". Nothing here checks that a name is still free.
    s.name = sectionName.isEmpty() ? QStringLiteral("Section%1").arg(sections.size() + 1) : sectionName;
    sections.push_back(std::move(s));
    return sections.back();
}

Section *ReportDesign::section(const QString &sectionName)
{
    for (Section &s : sections)
        if (s.name == sectionName)
            return &s;
    return nullptr;
}

const Section *ReportDesign::section(const QString &sectionName) const
{
    return const_cast<ReportDesign *>(this)->section(sectionName);
}

// With the same name in two sections, the earlier section wins and the later object can't be
// reached this way.
ReportObject *ReportDesign::object(const QString &objectName)
{
    for (Section &s : sections)
        if (ReportObject *o = s.object(objectName))
            return o;
    return nullptr;
}

const ReportObject *ReportDesign::object(const QString &objectName) const
{
    // Casting const away is sound because the search only reads, and the result is const again.
    return const_cast<ReportDesign *>(this)->object(objectName);
}

QSize ReportDesign::pageTwips() const
{
    const QSizeF mm = QPageSize(paper).size(QPageSize::Millimeter);
    // There are 1440 twips to an inch of 25.4 mm, so A4 (210 x 297 mm) gives 11906 x 16838, and
    // landscape swaps them to 16838 x 11906.
    QSize t(qRound(mm.width() * 1440.0 / 25.4), qRound(mm.height() * 1440.0 / 25.4));
    if (orientation == QPageLayout::Landscape)
        t.transpose();
    return t;
}

} // namespace platform::report
