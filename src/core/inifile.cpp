/*
 * Reads an INI file into memory, looks values up, changes them and writes the text back. Parsing
 * sorts lines into a head, before the first section, and the sections; a line with an empty key
 * holds its raw text, so comments and blank lines survive a save. Names match without regard to
 * case, and the first match wins for reading and writing alike.
 */
#include "core/inifile.h"

#include "platform/files/zapispliku.h"
#include "platform/values/cp1250.h"

#include <QFile>
#include <QStringDecoder>

namespace core {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString oneLine(QString text)
{
    // The pair goes first, so that a Windows line end becomes one space, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

bool IniFile::load(const QString &path)
{
    // Cleared before the open, so a failed load leaves the object empty.
    m_head.clear();
    m_sections.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bajty = file.readAll();
    if (m_kodowanie == Kodowanie::Utf8) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString tekst = utf8(bajty);
        if (!utf8.hasError()) {
            parse(tekst);
            return true;
        }
    }
    // Also reached when the bytes are not valid UTF-8; m_kodowanie stays as it was, so a later
    // save writes UTF-8.
    parse(platform::FromCp1250(bajty));
    return true;
}

bool IniFile::save(const QString &path, QString *error) const
{
    const QByteArray bajty = m_kodowanie == Kodowanie::Utf8
        ? toText().replace(QLatin1String("\r\n"), QLatin1String("\n")).toUtf8()
        : platform::ToCp1250(toText());
    return platform::files::ZapiszPlik(path, bajty, error);
}

void IniFile::parse(const QString &text)
{
    m_head.clear();
    m_sections.clear();
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = normalized.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &raw = lines[i];
        // A text "a=1\n" splits into "a=1" and an empty piece, which would otherwise add a blank
        // line with each load and save.
        if (i == lines.size() - 1 && raw.isEmpty())
            break;   // the end of the last line
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            m_sections.push_back({t.mid(1, t.size() - 2).trimmed(), {}});
            continue;
        }
        Line line;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        // A line such as "=x" stays raw too, so a parsed key is never empty.
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || eq <= 0) {
            line.raw = raw;
        } else {
            // Split at the first sign only: "a = b=c" gives the key a and the value b=c.
            line.key = t.left(eq).trimmed();
            line.value = t.mid(eq + 1).trimmed();
        }
        (m_sections.empty() ? m_head : m_sections.back().lines).push_back(line);
    }
}

QString IniFile::toText() const
{
    QString out;
    auto put = [&out](const std::vector<Line> &lines) {
        for (const Line &l : lines)
            out += (l.key.isEmpty() ? l.raw : l.key + QLatin1Char('=') + l.value) + QLatin1String("\r\n");
    };
    put(m_head);
    for (const Section &s : m_sections) {
        out += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        put(s.lines);
    }
    return out;
}

IniFile::Section *IniFile::find(const QString &section)
{
    for (Section &s : m_sections)
        if (sameName(s.name, section))
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::find(const QString &section) const
{
    // The cast changes nothing: the other overload only searches.
    return const_cast<IniFile *>(this)->find(section);
}

bool IniFile::hasSection(const QString &section) const
{
    return find(section) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = find(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty())
                names << l.key;
    return names;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    // A key present with an empty value gives the empty text, not the fallback.
    if (const Section *s = find(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty() && sameName(l.key, key))
                return l.value;
    return fallback;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = find(section);
    if (!s) {
        m_sections.push_back({oneLine(section), {}});
        s = &m_sections.back();
    }
    for (Line &l : s->lines) {
        if (!l.key.isEmpty() && sameName(l.key, key)) {
            // A line break left in the value would start a new line in the file and be parsed as
            // one on the next load.
            l.value = oneLine(value).trimmed();
            return;
        }
    }
    // After the last key, before trailing blank lines.
    auto pos = s->lines.end();
    // Raw lines with text in them stop the walk: after a=1, "; note" and a blank line, the new key
    // lands right under the note.
    while (pos != s->lines.begin() && std::prev(pos)->key.isEmpty() && std::prev(pos)->raw.trimmed().isEmpty())
        --pos;
    s->lines.insert(pos, Line{oneLine(key), oneLine(value).trimmed(), {}});
}

} // namespace core
