#pragma once

// What the tests of maintenance share: the program with one open database,
// another program writing its files, the bytes and names a test compares.

#include "admin/dlgBazaWlas.h"
#include "admin/konserwacja.h"
#include "core/baza.h"
#include "core/foldery.h"
#include "core/coretest.h"
#include "core/kontekst.h"
#include "core/logowanie.h"
#include "core/okres.h"
#include "core/programsettings.h"
#include "core/registry.h"
#include "core/rozmowatest.h"
#include "fixtures/plikbazy.h"
#include "fixtures/przerwany.h"
#include "fixtures/stronybazy.h"
#include "fixtures/testenv.h"
#include "fixtures/wejscie.h"
#include "fixtures/zalogowany.h"
#include "forms_common/windows/dlugapraca.h"
#include "forms_common/windows/windowregistry.h"
#include "main_window/mdiMenu.h"
#include "main_window/bazakomendy.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/maintenance_shared.h"
#include "platform/db/uselock.h"
#include "platform/dberrors.h"
#include "platform/files/zapispliku.h"
#include "platform/settings/settingsstore.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <map>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace konserwacjatest {

using namespace admin;
using platform::db::Database;

inline const QDateTime kTeraz(QDate(2026, 3, 5), QTime(14, 30, 0));

inline QString klucz() { return KluczBazy(QStringLiteral("Firma")); }

// A table of some 400 KB, for a file that fills a small disk or that
// compaction makes smaller once its rows are deleted.
inline void balast(const QString &path, int wierszy = 400)
{
    Database db;
    db.open(path);
    db.execute(QStringLiteral("CREATE TABLE balast (t TEXT)"));
    platform::db::Transaction tx(db);
    for (int i = 0; i < wierszy; ++i)
        db.execute(QStringLiteral("INSERT INTO balast VALUES (?)"), {QString(1000, QChar(u'a' + i % 26))});
    tx.commit();
}

// Device and inode of the file a name leads to; empty when there is none.
inline QString plikPod(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QString::asprintf("%llu:%llu", (unsigned long long)st.st_dev, (unsigned long long)st.st_ino);
}

inline QString wartosc(const QString &name)
{
    const QVariant v = core::RegValueQuery(klucz(), name);
    return v.isValid() ? v.toString() : QStringLiteral("<brak>");
}

inline qlonglong liczba(const QString &path, const QString &password = {}, const QString &table = QStringLiteral("swgko"))
{
    Database db;
    platform::db::OpenOptions o;
    o.password = password;
    o.readOnly = true;
    db.open(path, o);
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
}

// The database file shared by a group (as root, another owner and group
// too); what an operation that replaces it must keep.
inline QString wspolny(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::geteuid() == 0 && ::chown(name.constData(), 4321, 4322) != 0)
        return QStringLiteral("chown");
    if (::chmod(name.constData(), 0660) != 0)
        return QStringLiteral("chmod");
    struct stat st {};
    ::stat(name.constData(), &st);
    return QString::asprintf("%o %u:%u", st.st_mode & 07777, st.st_uid, st.st_gid);
}

inline QString wlasciciel(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QString::asprintf("%o %u:%u", st.st_mode & 07777, st.st_uid, st.st_gid);
}

inline QByteArray bajty(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A test's own answers. The administrator has no password, so checking a
// copy shows the login list: AD is chosen there.
class Rozmowa : public RozmowaTest {
public:
    Rozmowa() { wybory = {QStringLiteral("AD"), QStringLiteral("AD")}; }
    bool zawiera(const QString &fragment) const
    {
        for (const QString &t : texts())
            if (t.contains(fragment))
                return true;
        return false;
    }
};

// The program with one open database: the settings store, the handy-list
// key, the database list entry, the work and backup folders, the clock.
struct Program {
    TestEnv env;
    OknoTest okno;
    ErrorCapture errors;

    explicit Program(const QString &password = {})
        : env([&] {
              TestEnv::Options o;
              o.password = password;
              return o;
          }())
    {
        env.db().execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Admin, Aktywny) "
                                        "VALUES ('AD', 'Administrator', 'Programu', 1, 1)"));
        platform::db::Transaction tx(env.db());
        for (int i = 0; i < 300; ++i)
            env.db().execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES (?)"), {QStringLiteral("Grupa %1").arg(i)});
        tx.commit();
        env.close();
        core::RegWrite(core::ProgramKluczBiezacy(), QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
        core::FolderRoboczy = env.path(QStringLiteral("robocze"));
        core::FolderArchiwum = env.path(QStringLiteral("kopie"));
        QDir().mkpath(core::FolderRoboczy);
        QDir().mkpath(core::FolderArchiwum);
        core::RegBaseKeySave(QStringLiteral("Firma"), env.databasePath());
        core::BazaLista = {{QStringLiteral("Firma"), env.databasePath(), password, false, QStringLiteral("AD")}};
        okno.indeks = 0;
        KonserwacjaZegar = [] { return kTeraz; };
    }
    ~Program()
    {
        core::BaseDisconnect();
        core::BazaLista.clear();
        KonserwacjaZegar = {};
        core::FolderRoboczy.clear();
        core::FolderArchiwum.clear();
    }
    const QString &path() const { return env.databasePath(); }
    bool polacz() { return core::BaseConnect(path(), env.password(), false, false); }
    QStringList robocze() const
    {
        return QDir(FolderKopiiRoboczych()).entryList(QDir::Files);
    }
    // Working files of maintenance left beside the database.
    QStringList pozostalosci() const
    {
        return QFileInfo(path()).absoluteDir().entryList({QStringLiteral("*.tmp"), QStringLiteral("*.tmp-journal")},
                                                        QDir::Files | QDir::Hidden);
    }
};

// A second name of the database: a symbolic link in another folder (the
// user's own), or a hard link beside it.
inline QString drugaNazwa(const Program &p, const QString &rodzaj)
{
    if (rodzaj == QLatin1String("hard")) {
        const QString link = QFileInfo(p.path()).absoluteDir().filePath(QStringLiteral("Firma-link.mdb"));
        return ::link(QFile::encodeName(p.path()).constData(), QFile::encodeName(link).constData()) == 0 ? link
                                                                                                          : QString();
    }
    const QString dom = p.env.path(QStringLiteral("dom"));
    QDir().mkpath(dom);
    const QString link = QDir(dom).filePath(QStringLiteral("Moja firma.mdb"));
    return QFile::link(p.path(), link) ? link : QString();
}

// True when the file `path` lies in the folder `folder` (its real name).
inline bool wFolderze(const QString &path, const QString &folder)
{
    return QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath() == folder;
}

// Another program puts its own file `obca` under the name `path`, the
// database moved to `przeniesiona` first: a copy of its file, a symbolic
// link to it, a second hard name of it, or a copy of it renamed onto the
// name.
inline bool podmienNazwe(const QString &path, const QString &przeniesiona, const QString &obca, const QString &rodzaj)
{
    if (!QFile::rename(path, przeniesiona))
        return false;
    const QByteArray name = QFile::encodeName(path);
    if (rodzaj == QLatin1String("copy"))
        return QFile::copy(obca, path);
    if (rodzaj == QLatin1String("symbolic"))
        return QFile::link(obca, path);
    if (rodzaj == QLatin1String("hard"))
        return ::link(QFile::encodeName(obca).constData(), name.constData()) == 0;
    const QString obok = obca + QStringLiteral(".nowa");
    return QFile::copy(obca, obok) && ::rename(QFile::encodeName(obok).constData(), name.constData()) == 0;
}

// Another program writing the database outside the program's use lock:
// Python's sqlite3 on a plain file, the sqlcipher tool on an encrypted one.
// Each statement's answer is what the program printed for it (an error, or
// nothing).
class InnyProgram {
public:
    // `czekaj`: how long a statement waits for another's lock, in ms.
    bool start(const QString &path, const QString &haslo, int strona, int czekaj)
    {
        m_proces.setProcessChannelMode(QProcess::MergedChannels);
        if (haslo.isEmpty()) {
            const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
            if (python.isEmpty())
                return false;
            m_proces.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1], timeout=int(sys.argv[2]) / 1000, isolation_level=None)
for line in sys.stdin:
    try:
        c.execute(line).fetchall()
    except Exception as e:
        print(e)
    print("gotowe", flush=True)
)"),
                                    path, QString::number(czekaj)});
        } else {
            const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
            if (tool.isEmpty())
                return false;
            m_zaKazdym = QStringLiteral("SELECT 'gotowe';\n");
            m_proces.start(tool, {QStringLiteral("-batch"), path});
            m_proces.write(QStringLiteral(".timeout %1\nPRAGMA key = '%2';\nPRAGMA cipher_page_size = %3;\n")
                               .arg(czekaj)
                               .arg(haslo)
                               .arg(strona)
                               .toUtf8());
        }
        return m_proces.waitForStarted(60000);
    }
    QString wykonaj(const QString &sql)
    {
        m_proces.write((sql + QStringLiteral(";\n") + m_zaKazdym).toUtf8());
        QByteArray out;
        while (!out.contains("gotowe\n")) {
            if (!m_proces.waitForReadyRead(60000))
                return QStringLiteral("?");
            out += m_proces.readAll();
        }
        out.truncate(out.indexOf("gotowe\n"));
        // The tool's answers to the key and to a query ("ok", a count) are
        // no errors.
        QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString &l) {
            bool number = false;
            l.trimmed().toLongLong(&number);
            return number || l.trimmed() == QLatin1String("ok");
        });
        return lines.join(u' ');
    }
    // The program killed where it stands: a write it holds is never
    // finished, and what it keeps beside the file stays there.
    void zabij()
    {
        m_proces.kill();
        m_proces.waitForFinished(60000);
    }
    ~InnyProgram()
    {
        m_proces.closeWriteChannel();
        m_proces.waitForFinished(60000);
    }

private:
    QProcess m_proces;
    QString m_zaKazdym;
};

// A test's rows: a plain database and an encrypted one (another program
// writes the first with python3's sqlite3, the second with the sqlcipher
// tool).
inline void zwyklaISzyfrowana()
{
    QTest::addColumn<QString>("haslo");
    QTest::newRow("plain") << QString();
    QTest::newRow("encrypted") << QStringLiteral("tajne");
}



// The company's file with rows enough that a change of them all spills
// into the file before its commit, and a table for notes; its cipher page
// size (0 for a plain file).
inline int zBalastem(const Program &p)
{
    Database db;
    platform::db::OpenOptions o;
    o.password = p.env.password();
    db.open(p.path(), o);
    db.execute(QStringLiteral("CREATE TABLE notatki (tresc TEXT)"));
    db.execute(QStringLiteral("CREATE TABLE balast (t TEXT)"));
    platform::db::Transaction tx(db);
    for (int i = 0; i < 1000; ++i)
        db.execute(QStringLiteral("INSERT INTO balast VALUES (?)"), {QString(500, QChar(u'a' + i % 26))});
    tx.commit();
    return db.cipherPageSize();
}

// Another program changes every row of the file it has open and is killed
// before its commit: part of the change is in the file, its journal beside.
inline bool zabityWTrakcie(InnyProgram &inny, const QString &path)
{
    for (const QString &sql : {QStringLiteral("PRAGMA cache_size = 10"), QStringLiteral("BEGIN IMMEDIATE"),
                               QStringLiteral("UPDATE balast SET t = t || '#'")})
        if (!inny.wykonaj(sql).isEmpty())
            return false;
    inny.zabij();
    return bajty(path + QStringLiteral("-journal")).left(1) != QByteArray(1, '\0');
}

// A query for another program that fails (an integer overflow) unless
// the notes hold exactly one row `tresc`: its answer is empty then.
inline QString jeden(const QString &tresc)
{
    return QStringLiteral("SELECT CASE WHEN count(*) = 1 THEN 0 ELSE abs(-9223372036854775807 - 1) END FROM notatki "
                          "WHERE tresc = '%1'")
        .arg(tresc);
}

inline QStringList obok(const QString &path)
{
    QStringList names;
    for (const char *beside : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(path + QString::fromLatin1(beside)))
            names << QFileInfo(path).fileName() + QString::fromLatin1(beside);
    return names;
}



// Another program's write-ahead log ("-wal") or crash journal ("-journal")
// of a file of its own, which the user then moved away: the bytes such a
// file leaves beside its name. Made once, by the other program itself; a
// "-journal, zeroed" is a journal that program keeps in PERSIST mode, its
// header cleared after its last commit. Empty when the program is missing.
inline QByteArray obcyDziennik(const QString &rodzaj)
{
    static QTemporaryDir dir;
    static std::map<QString, QByteArray> made;
    if (const auto it = made.find(rodzaj); it != made.end())
        return it->second;
    const QString obca = dir.filePath(QStringLiteral("Obca %1.mdb").arg(made.size()));
    InnyProgram inny;
    if (!inny.start(obca, {}, 0, 0))
        return {};
    for (const QString &sql : {QStringLiteral("CREATE TABLE balast (t TEXT)"),
                               QStringLiteral("INSERT INTO balast SELECT hex(randomblob(400)) FROM (WITH RECURSIVE n(i) AS "
                                              "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) SELECT i FROM n)")})
        if (!inny.wykonaj(sql).isEmpty())
            return {};
    QString suffix = QStringLiteral("-journal");
    if (rodzaj == QLatin1String("-wal")) {
        suffix = rodzaj;
        inny.wykonaj(QStringLiteral("PRAGMA journal_mode = WAL"));
        for (int i = 0; i < 20; ++i)
            inny.wykonaj(QStringLiteral("INSERT INTO balast VALUES ('obcy')"));
        inny.zabij();
    } else if (rodzaj == QLatin1String("-journal")) {
        if (!zabityWTrakcie(inny, obca))
            return {};
    } else {
        inny.wykonaj(QStringLiteral("PRAGMA journal_mode = PERSIST"));
        inny.wykonaj(QStringLiteral("INSERT INTO balast VALUES ('obcy')"));
        inny.zabij();
    }
    const QByteArray bytes = bajty(obca + suffix);
    made[rodzaj] = bytes;
    return bytes;
}


// Notes each message shown while long work still holds the program (its
// progress, its "Przerwij" on the screen).
class RozmowaPoPracy : public Rozmowa {
public:
    QStringList wTrakcie;
    void komunikat(core::MessageBox::Icon icon, const QString &title, const QString &text) override
    {
        if (forms_common::DlugaPraca::Biezaca())
            wTrakcie << text;
        Rozmowa::komunikat(icon, title, text);
    }
};

} // namespace konserwacjatest
