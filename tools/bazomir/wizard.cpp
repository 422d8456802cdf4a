#include "bazomir/wizard.h"
#include "core/folderstartowy.h"

#include "bazomir/schema.h"
#include "pelikor_version.h"
#include "platform/db/database.h"
#include "platform/db/functions.h"
#include "platform/db/maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace bazomir {

using platform::db::Database;
using platform::db::DbError;
using platform::db::OpenOptions;
using platform::db::RecordSet;
using platform::db::Transaction;

namespace {

QString quoteId(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString programCode() { return QString::fromLatin1(pelikor::kProgramCode); }

// The parts of CREATE TABLE between its outer parentheses, split at the
// commas outside parentheses and quotes: column declarations and table
// constraints, as written.
QStringList tableParts(const QString &createSql)
{
    QStringList parts;
    const qsizetype open = createSql.indexOf(QLatin1Char('('));
    const qsizetype close = createSql.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return parts;
    int depth = 0;
    QChar quote;
    qsizetype start = open + 1;
    for (qsizetype i = open + 1; i < close; ++i) {
        const QChar c = createSql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`')
            quote = c;
        else if (c == u'[')
            quote = u']';
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0) {
            parts << createSql.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    parts << createSql.mid(start, close - start).trimmed();
    return parts;
}

// The name a column declaration starts with, unquoted; empty for a table
// constraint.
QString declaredName(const QString &part)
{
    if (part.isEmpty())
        return QString();
    const QChar first = part[0];
    const QChar closing = first == u'[' ? QChar(u']') : first;
    if (first == u'"' || first == u'`' || first == u'[') {
        const qsizetype end = part.indexOf(closing, 1);
        return end < 0 ? QString() : part.mid(1, end - 1);
    }
    static const QRegularExpression word(QStringLiteral("^[^\\s(]+"));
    const QString name = word.match(part).captured();
    static const QStringList constraints{QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                                         QStringLiteral("UNIQUE"), QStringLiteral("CHECK"),
                                         QStringLiteral("FOREIGN")};
    return constraints.contains(name, Qt::CaseInsensitive) ? QString() : name;
}

// The columns of an existing table that the definition does not know, with
// the declarations to keep them by: as they were written, except that a
// key of their own gives way to the definition's key (the column keeps its
// type and its values).
struct ExtraColumns {
    QStringList names;
    QStringList declarations;
};

ExtraColumns extraColumns(Database &db, const TableDef &t, const QString &name, const QString &createSql)
{
    QHash<QString, QString> written;          // folded name -> declaration
    for (const QString &part : tableParts(createSql)) {
        const QString column = declaredName(part);
        if (!column.isEmpty())
            written.insert(column.toCaseFolded(), part);
    }
    static const QRegularExpression key(QStringLiteral("\\bPRIMARY\\s+KEY\\b|\\bAUTOINCREMENT\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    ExtraColumns extra;
    RecordSet info = db.snapshot(QStringLiteral("PRAGMA table_info(%1)").arg(quoteId(name)));
    for (; !info.eof(); info.moveNext()) {
        const QString column = info.text(QStringLiteral("name"));
        if (t.column(column))
            continue;
        QString declaration = written.value(column.toCaseFolded());
        if (declaration.isEmpty() || declaration.contains(key))
            declaration = (quoteId(column) + QLatin1Char(' ') + info.text(QStringLiteral("type"))).trimmed();
        extra.names << column;
        extra.declarations << declaration;
    }
    return extra;
}

// Builds the table anew: the old one steps aside under a temporary name, the
// new one is made under the real name (so that a value the new form refuses
// is reported with the real table's name), the columns they share are
// copied, and the old one is dropped (SQLite can neither drop nor alter a
// column). Columns the definition does not know come along. A column that
// could still not be carried over fails the whole upgrade if it holds any
// value: an upgrade never loses data.
void rebuildTable(Database &db, const TableDef &t, const QString &oldName, const ExtraColumns &extra)
{
    const QString aside = QStringLiteral("bazomir_stara_") + t.name;
    db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + quoteId(aside));

    // A counter must never give out a key again that the old table gave out
    // before, also for rows deleted since.
    QVariant oldSeq;
    if (db.scalar(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'")).toInt() > 0)
        oldSeq = db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {oldName});

    // The rename must not touch what other tables say about this one.
    db.execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    try {
        db.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteId(oldName), quoteId(aside)));
    } catch (...) {
        db.execute(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        throw;
    }
    db.execute(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    db.execute(createTableSql(t, QString(), extra.declarations));

    QStringList targets, sources, lost;
    RecordSet info = db.snapshot(QStringLiteral("PRAGMA table_info(%1)").arg(quoteId(aside)));
    for (; !info.eof(); info.moveNext()) {
        const QString name = info.text(QStringLiteral("name"));
        const ColumnDef *c = t.column(name);
        if (!c && !extra.names.contains(name, Qt::CaseInsensitive)) {
            lost << name;
            continue;
        }
        targets << quoteId(c ? c->name : name);
        // A yes/no column may come from an engine that stored Yes as -1 or
        // left it Null: any non-zero value is Yes.
        sources << (c && c->type == ColumnType::YesNo
                        ? QStringLiteral("CASE WHEN ifnull(%1, 0) = 0 THEN 0 ELSE 1 END").arg(quoteId(name))
                        : quoteId(name));
    }
    for (const QString &name : lost)
        if (db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NOT NULL")
                          .arg(quoteId(aside), quoteId(name))).toLongLong() > 0)
            throw WizardError(QStringLiteral(
                "Przebudowa tabeli %1 usunęłaby kolumnę %2 razem z zapisanymi w niej danymi. "
                "Kreator nie usuwa danych: baza pozostała bez zmian. Przenieś te dane "
                "(albo opróżnij kolumnę, jeśli nie są potrzebne) i uruchom aktualizację ponownie.")
                                  .arg(t.name, name));
    if (!targets.isEmpty())
        db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                       .arg(t.name, targets.join(QStringLiteral(", ")),
                            sources.join(QStringLiteral(", ")), quoteId(aside)));
    db.execute(QStringLiteral("DROP TABLE ") + quoteId(aside));

    if (!oldSeq.isNull()) {
        const qint64 seq = oldSeq.toLongLong();
        const int updated = db.execute(
            QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"), {seq, t.name});
        if (updated == 0)
            db.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {t.name, seq});
    }
}

// Adds the columns of the definition that a sibling program's table lacks,
// and nothing else: the table is that program's, with columns and
// constraints this definition may not know. ADD COLUMN cannot add a key
// column, nor a NOT NULL one without a default (Yes/No columns have DEFAULT
// 0); such a column fails the upgrade instead of a rebuild.
void completeSiblingTable(Database &db, const TableDef &t, const QString &name, QStringList &added)
{
    QStringList present;
    RecordSet info = db.snapshot(QStringLiteral("PRAGMA table_info(%1)").arg(quoteId(name)));
    for (; !info.eof(); info.moveNext())
        present << info.text(QStringLiteral("name"));

    for (const ColumnDef &c : t.columns) {
        if (present.contains(c.name, Qt::CaseInsensitive))
            continue;
        const bool addable = c.type != ColumnType::Counter && !t.primaryKey.contains(c.name)
            && (!c.required || c.type == ColumnType::YesNo);
        if (!addable)
            throw WizardError(QStringLiteral(
                "Tabela %1 należy do innego programu pakietu i nie ma kolumny %2, potrzebnej programowi %3. "
                "Tej kolumny (klucz lub kolumna wymagana) nie można dopisać bez przebudowy tabeli, "
                "a kreator nie przebudowuje tabel innych programów. Baza pozostała bez zmian. "
                "Zaktualizuj najpierw program pakietu, do którego należy tabela %1, "
                "a potem uruchom aktualizację ponownie.")
                                  .arg(name, c.name, QString::fromUtf8(pelikor::kApplicationTitle)));
        db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteId(name), columnSql(c, t.name)));
        added << t.name + QLatin1Char('.') + c.name;
    }
}

// A file that holds tables but no dbprg is not a database of the suite (a
// database of the suite always carries dbprg); the wizard must not add its
// tables to it nor rebuild a table whose name happens to match one of ours.
void refuseForeignFile(Database &db)
{
    if (db.tableExists(QStringLiteral("dbprg")))
        return;
    const int tables = db.scalar(QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(substr(name, 1, 7)) <> 'sqlite_'"))
                           .toInt();
    if (tables > 0)
        throw WizardError(QStringLiteral(
            "Plik nie jest bazą danych pakietu programów (nie ma tabeli dbprg, a zawiera inne tabele). "
            "Kreator nie zmienia takiego pliku. Wskaż plik bazy programu %1 "
            "albo utwórz nową bazę poleceniem --nowa.")
                              .arg(QString::fromUtf8(pelikor::kApplicationTitle)));
}

int collationRevision(Database &db)
{
    return db.scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

// Indexes built in an older revision of the text order hold their rows in
// that order: rebuilt in the current one, they serve '=' and ORDER BY
// correctly again. Texts that the new order finds equal (the same letters,
// typed once precomposed and once with combining accents) make a unique
// index fail; the upgrade then fails as a whole. Indexes on Val(...) are
// rebuilt when Val changed since the database's revision.
void reindexText(Database &db, UpgradeReport &report)
{
    const int revision = collationRevision(db);
    if (revision >= platform::db::kCollationRevision)
        return;
    QStringList statements;
    if (revision < platform::db::kPlciRevision)
        statements << QStringLiteral("REINDEX ") + QLatin1String(platform::db::kCollation);
    if (revision < platform::db::kValRevision) {
        RecordSet ix = db.snapshot(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND instr(lower(sql), 'val(') > 0"));
        for (; !ix.eof(); ix.moveNext())
            statements << QStringLiteral("REINDEX ") + quoteId(ix.text(QStringLiteral("name")));
    }
    try {
        for (const QString &sql : statements)
            db.execute(sql);
    } catch (const DbError &e) {
        if (e.number() != platform::db::err::DuplicateKey)
            throw;
        throw WizardError(QStringLiteral(
            "Nie można przebudować indeksów według nowego porządku alfabetycznego: tabela zawiera teksty, "
            "które różnią się tylko zapisem znaków diakrytycznych (np. wklejone z innego programu), "
            "a muszą być niepowtarzalne. %1 Popraw jeden z tych tekstów i uruchom aktualizację ponownie.")
                              .arg(e.message()));
    }
    db.execute(QStringLiteral("PRAGMA user_version = %1").arg(platform::db::kCollationRevision));
    report.stepsRun << QStringLiteral("Przebudowa indeksów według nowego porządku alfabetycznego");
}

} // namespace

Version programVersion()
{
    return Version{pelikor::kVersionMajor, pelikor::kVersionMinor};
}

const std::vector<UpgradeStep> &upgradeSteps()
{
    // Each later version appends its step here, with the data migration its
    // structure change needs; the last step's version must be the program's.
    static const std::vector<UpgradeStep> steps = {
        {Version{2, 0}, QStringLiteral("Utworzenie struktury bazy"), {}, {}},
    };
    return steps;
}

std::optional<Version> databaseVersion(Database &db)
{
    if (!db.tableExists(QStringLiteral("dbprg")))
        return std::nullopt;
    RecordSet rs = db.snapshot(
        QStringLiteral("SELECT VerMajor, VerMinor FROM dbprg WHERE Indprg = ?"), {programCode()});
    if (rs.isEmpty())
        return std::nullopt;
    rs.moveFirst();
    return Version{int(rs.integer(QStringLiteral("VerMajor"))), int(rs.integer(QStringLiteral("VerMinor")))};
}

void syncStructure(Database &db, UpgradeReport *report)
{
    Transaction tx(db);
    UpgradeReport scratch;
    UpgradeReport &r = report ? *report : scratch;

    struct MasterRow {
        QString name;
        QString sql;
    };
    QHash<QString, MasterRow> tables;           // folded name -> row
    RecordSet rs = db.snapshot(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table'"));
    for (; !rs.eof(); rs.moveNext())
        tables.insert(rs.text(QStringLiteral("name")).toLower(),
                      {rs.text(QStringLiteral("name")), rs.text(QStringLiteral("sql"))});

    for (const TableDef &t : schemaTables()) {
        const QString wanted = createTableSql(t);
        const auto it = tables.constFind(t.name.toLower());
        if (it == tables.constEnd()) {
            db.execute(wanted);
            r.createdTables << t.name;
        } else if (t.sibling) {
            completeSiblingTable(db, t, it->name, r.addedColumns);
        } else {
            const ExtraColumns extra = extraColumns(db, t, it->name, it->sql);
            if (it->name != t.name
                || tableBody(it->sql) != tableBody(createTableSql(t, QString(), extra.declarations))) {
                rebuildTable(db, t, it->name, extra);
                r.rebuiltTables << t.name;
                for (const QString &column : extra.names)
                    r.keptColumns << t.name + QLatin1Char('.') + column;
            }
        }
    }

    // Indexes: whatever index on one of our own tables is not in the
    // definition (or differs from it) goes; what is missing is created. An
    // index on a sibling program's table always stays, and one there that
    // bears a name of the definition counts as present whatever its columns:
    // it is that program's. The automatic indexes of primary keys have no
    // SQL and are left to SQLite.
    QHash<QString, QString> wanted;             // folded index name -> SQL
    QHash<QString, const TableDef *> ours;      // folded table name
    for (const TableDef &t : schemaTables()) {
        ours.insert(t.name.toLower(), &t);
        for (const IndexDef &ix : t.indexes)
            wanted.insert(ix.name.toLower(), createIndexSql(t, ix));
    }
    QHash<QString, QString> present;
    RecordSet ix = db.snapshot(QStringLiteral(
        "SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
    for (; !ix.eof(); ix.moveNext()) {
        const QString name = ix.text(QStringLiteral("name"));
        const QString folded = name.toLower();
        const TableDef *on = ours.value(ix.text(QStringLiteral("tbl_name")).toLower());
        const auto w = wanted.constFind(folded);
        if (on && on->sibling) {
            if (w != wanted.constEnd())
                present.insert(folded, name);
            continue;
        }
        const bool matches = w != wanted.constEnd()
            && squeezedSql(*w) == squeezedSql(ix.text(QStringLiteral("sql")));
        if (matches)
            present.insert(folded, name);
        else if (on || w != wanted.constEnd())
            db.execute(QStringLiteral("DROP INDEX ") + quoteId(name));
    }
    for (const TableDef &t : schemaTables())
        for (const IndexDef &def : t.indexes)
            if (!present.contains(def.name.toLower()))
                db.execute(createIndexSql(t, def));

    tx.commit();
}

void writeColumnProperties(Database &db)
{
    Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM dbkol"));
    platform::db::Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO dbkol (Tabela, Kolumna, Pozycja, Typ, Rozmiar, Wymagane, PustyTekst, Opis) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, NULL)"));
    for (const TableDef &t : schemaTables()) {
        if (t.name == QLatin1String("dbkol"))
            continue;
        int position = 0;
        for (const ColumnDef &c : t.columns) {
            const bool isText = c.type == ColumnType::Text || c.type == ColumnType::Memo;
            insert.bindAll({t.name, c.name, ++position, typeName(c.type),
                            c.type == ColumnType::Text ? c.maxLength : 0,
                            c.required ? 1 : 0, isText && c.allowZeroLength ? 1 : 0});
            insert.exec();
            insert.reset();
        }
    }
    tx.commit();
}

UpgradeReport upgradeDatabase(Database &db)
{
    return upgradeDatabase(db, upgradeSteps());
}

UpgradeReport upgradeDatabase(Database &db, const std::vector<UpgradeStep> &steps)
{
    const Version program = programVersion();
    if (steps.empty() || steps.back().to != program)
        throw WizardError(QStringLiteral(
            "Kreator nie zna drogi aktualizacji do wersji %1 struktury bazy. "
            "Użyj wersji programu Bazomir dostarczonej z programem Pelikor.").arg(program.toString()));
    for (size_t i = 1; i < steps.size(); ++i)
        if (!(steps[i - 1].to < steps[i].to))
            throw WizardError(QStringLiteral("Kroki aktualizacji struktury bazy nie są uporządkowane według wersji."));

    UpgradeReport report;
    report.to = program;

    Transaction tx(db);
    refuseForeignFile(db);
    report.from = databaseVersion(db);
    if (report.from && *report.from > program)
        throw WizardError(QStringLiteral(
            "Baza ma strukturę w wersji %1, nowszej niż wersja %2 obsługiwana przez ten program. "
            "Użyj nowszej wersji programów Bazomir i Pelikor.")
                              .arg(report.from->toString(), program.toString()));
    if (collationRevision(db) > platform::db::kCollationRevision)
        throw WizardError(QStringLiteral(
            "Indeksy bazy są zbudowane według porządku alfabetycznego nowszego niż ten, który zna ten program. "
            "Użyj nowszej wersji programów Bazomir i Pelikor."));
    if (report.from && *report.from == program) {
        // An older revision of the index order: the indexes the structure
        // gained with it are added (data and tables stay), then rebuilt.
        if (collationRevision(db) < platform::db::kCollationRevision) {
            syncStructure(db, &report);
            writeColumnProperties(db);
        }
        reindexText(db, report);
        tx.commit();
        report.changed = !report.stepsRun.isEmpty();
        return report;
    }

    std::vector<const UpgradeStep *> pending;
    for (const UpgradeStep &s : steps)
        if (!report.from || *report.from < s.to)
            pending.push_back(&s);

    for (const UpgradeStep *s : pending)
        if (s->beforeStructure)
            s->beforeStructure(db);
    syncStructure(db, &report);
    for (const UpgradeStep *s : pending) {
        if (s->afterStructure)
            s->afterStructure(db);
        report.stepsRun << s->description;
    }

    writeColumnProperties(db);
    reindexText(db, report);
    db.execute(QStringLiteral("DELETE FROM dbprg WHERE Indprg = ?"), {programCode()});
    db.execute(QStringLiteral("INSERT INTO dbprg (Indprg, Nazwa, VerMajor, VerMinor) VALUES (?, ?, ?, ?)"),
               {programCode(), QString::fromUtf8(pelikor::kApplicationTitle), program.major, program.minor});
    tx.commit();

    db.clearPropertyCache();
    report.changed = true;
    return report;
}

QStringList siblingProgramCodes()
{
    return {QStringLiteral("WJ"), QStringLiteral("XH"), QStringLiteral("QD"), QStringLiteral("YQ")};
}

QString siblingProgramName(const QString &code)
{
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("WJ")) return QStringLiteral("Fakturowanie");
    if (c == QLatin1String("XH")) return QStringLiteral("Sprzedaż");
    if (c == QLatin1String("QD")) return QStringLiteral("Zakupy");
    if (c == QLatin1String("YQ")) return QStringLiteral("Umowy");
    return QString();
}

void writeSiblingPrograms(Database &db, const QStringList &codes)
{
    for (const QString &code : codes)
        if (siblingProgramName(code).isEmpty())
            throw WizardError(QStringLiteral("Nieznany kod programu pakietu: \"%1\". Dozwolone kody: %2.")
                                  .arg(code, siblingProgramCodes().join(QStringLiteral(", "))));
    Transaction tx(db);
    for (const QString &raw : codes) {
        const QString code = raw.trimmed().toUpper();
        db.execute(QStringLiteral("DELETE FROM dbprg WHERE Indprg = ?"), {code});
        db.execute(QStringLiteral("INSERT INTO dbprg (Indprg, Nazwa, VerMajor, VerMinor) VALUES (?, ?, 1, 0)"),
                   {code, siblingProgramName(code)});
    }
    tx.commit();
}

void createDatabase(const QString &path, const CreateOptions &options,
                    const std::function<void(Database &)> &fill)
{
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink())
        throw WizardError(QStringLiteral(
            "Plik %1 już istnieje. Kreator nie zastępuje istniejącej bazy - podaj inną nazwę pliku.")
                              .arg(QDir::toNativeSeparators(path)));
    // One limit for every name the wizard makes: that of a database the
    // program can also compact, repair and copy (their working copies and
    // journals lie beside it), said before anything is made.
    if (QFile::encodeName(target.fileName()).size() > platform::db::kLongestMaintainedName)
        throw platform::db::nameTooLong(target.absoluteFilePath(), platform::db::kLongestMaintainedName);
    // The databases folder of the program's own data, which the program
    // proposes for the demo company and new databases, is made when a fresh
    // user has none; any other folder must exist.
    const bool ownFolder = QDir::cleanPath(target.absolutePath()) == QDir::cleanPath(core::FolderBazDomowy());
    if (!target.absoluteDir().exists() && !(ownFolder && QDir().mkpath(target.absolutePath())))
        throw WizardError(QStringLiteral("Folder %1 nie istnieje. Utwórz go lub wskaż inny folder.")
                              .arg(QDir::toNativeSeparators(target.absolutePath())));
    for (const QString &code : options.siblings)
        if (siblingProgramName(code).isEmpty())
            throw WizardError(QStringLiteral("Nieznany kod programu pakietu: \"%1\". Dozwolone kody: %2.")
                                  .arg(code, siblingProgramCodes().join(QStringLiteral(", "))));

    // The database grows in a hidden file beside the target and takes the
    // target's name only when it is complete. The file is made here as any
    // program makes one (mode 0666 less the umask, with the folder's default
    // access list and, in a setgid folder, the folder's group), so that a
    // company made in a folder an office shares is open to the group as the
    // folder's other files are; the engine then writes into it.
    QString tmp;
    int made = -1;
    do {
        // As long as a maintenance copy's name (".<name>.<7>.tmp"), so that
        // it and its journal fit wherever the name does.
        tmp = target.absoluteDir().filePath(
            QStringLiteral(".%1.b%2.tmp")
                .arg(target.fileName())
                .arg(QRandomGenerator::global()->bounded(0x1000000), 6, 16, QLatin1Char('0')));
        made = ::open(QFile::encodeName(tmp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0666);
    } while (made < 0 && errno == EEXIST);
    if (made < 0)
        throw WizardError(errno == ENOSPC || errno == EDQUOT
                              ? QStringLiteral("Nie można utworzyć pliku %1: brak miejsca na dysku.")
                                    .arg(QDir::toNativeSeparators(target.absoluteFilePath()))
                              : QStringLiteral("Nie można utworzyć pliku %1. Sprawdź, czy masz prawo zapisu w "
                                               "folderze %2.")
                                    .arg(QDir::toNativeSeparators(target.absoluteFilePath()),
                                         QDir::toNativeSeparators(target.absolutePath())));
    // Held while it is written, as maintenance holds its working copies: a
    // program starting meanwhile clears only copies nobody holds.
    platform::db::holdWorkingFile(made);

    struct Cleanup {
        QString file;
        int held;
        bool keep = false;
        ~Cleanup()
        {
            if (!keep) {
                QFile::remove(file);
                QFile::remove(file + QStringLiteral("-journal"));
            }
            ::close(held);
        }
    } cleanup{tmp, made};

    try {
        Database db;
        OpenOptions open;
        open.password = options.password;
        open.create = true;
        open.cipherPageSize = options.cipherPageSize;
        db.open(tmp, open);
        Transaction tx(db);
        upgradeDatabase(db);
        if (!options.siblings.isEmpty())
            writeSiblingPrograms(db, options.siblings);
        if (fill)
            fill(db);
        tx.commit();
        db.markFile();
        db.close();
    } catch (const DbError &e) {
        // The hidden file is the wizard's own business: the user asked for
        // `path`, and that is the file a message must name.
        QString message = e.message();
        message.replace(QDir::toNativeSeparators(tmp), QDir::toNativeSeparators(target.absoluteFilePath()));
        message.replace(QFileInfo(tmp).fileName(), target.fileName());
        throw DbError(e.number(), message, e.detail(), e.engineCode(), e.source());
    }

    if (QFileInfo::exists(path))
        throw WizardError(QStringLiteral("Plik %1 został utworzony przez inny program w trakcie pracy kreatora. "
                                         "Baza nie została zapisana.").arg(QDir::toNativeSeparators(path)));
    // Never over a file put there meanwhile.
    if (!platform::db::renameNoReplace(tmp, path))
        throw WizardError(QStringLiteral("Nie można zapisać pliku %1. Sprawdź uprawnienia do folderu.")
                              .arg(QDir::toNativeSeparators(path)));
    cleanup.keep = true;
    if (!options.password.isEmpty())
        platform::db::rememberCipherPageSize(
            path, platform::db::isCipherPageSize(options.cipherPageSize) ? options.cipherPageSize
                                                                         : platform::db::kNewCipherPageSize);
}

UpgradeReport upgradeFile(const QString &path, const QString &password)
{
    if (!QFileInfo(path).isFile())
        throw WizardError(QStringLiteral("Plik bazy danych %1 nie istnieje.").arg(QDir::toNativeSeparators(path)));
    Database db;
    OpenOptions open;
    open.password = password;
    db.open(path, open);
    UpgradeReport report = upgradeDatabase(db);
    db.markFile();
    db.close();
    return report;
}

} // namespace bazomir
