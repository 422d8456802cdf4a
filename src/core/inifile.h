#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace core {

// A small INI file: "[section]" lines, "key=value" lines, ';' comments.
// Section and key names compare without regard to case; a value is one line
// (line breaks written into a value become blanks). Comments and blank lines
// survive a rewrite.
//
// By default in the Windows-1250 code page with CR LF line ends, as the
// suite's profile files ("Errormsg.txt") are. A file of the program's own
// (Utf8: the error log) is UTF-8 with LF line ends, as Linux tools read a
// text file; such a file that is not valid UTF-8 is read as
// Windows-1250 (an older file of the code page), so its next save converts
// it whole.
class IniFile {
public:
    enum class Kodowanie { Cp1250, Utf8 };
    explicit IniFile(Kodowanie kodowanie = Kodowanie::Cp1250) : m_kodowanie(kodowanie) {}

    // Reads the file; false (and an empty file) when it cannot be read.
    bool load(const QString &path);
    // Writes the whole file through a temporary file and a rename, so a
    // reader never sees half a file; false when it cannot be written, with
    // the reason in `error`.
    bool save(const QString &path, QString *error = nullptr) const;

    void parse(const QString &text);
    QString toText() const;

    bool hasSection(const QString &section) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    // The value, without blanks around it; `fallback` when the key is missing.
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    // Replaces the key's value, or adds the key at the end of its section,
    // or the section at the end of the file.
    void setValue(const QString &section, const QString &key, const QString &value);

private:
    struct Line {
        QString key;     // empty for a comment or a blank line
        QString value;
        QString raw;     // the line as read, for comments and blank lines
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };
    Section *find(const QString &section);
    const Section *find(const QString &section) const;

    Kodowanie m_kodowanie = Kodowanie::Cp1250;
    std::vector<Line> m_head;          // lines before the first section
    std::vector<Section> m_sections;
};

} // namespace core
