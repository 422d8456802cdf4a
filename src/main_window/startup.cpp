#include "main_window/startup.h"

#include "core/rozmowa.h"
#include "core/foldery.h"
#include "core/programsettings.h"
#include "core/baza.h"
#include "core/forms/bazalista.h"
#include "core/logowanie.h"
#include "core/okres.h"
#include "core/registry.h"
#include "core/errorreport.h"
#include "core/kontekst.h"
#include "platform/db/dberror.h"
#include "forms_common/windows/commandenabling.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "main_window/frmSplash.h"
#include "platform/controls/wolcombo.h"
#include "main_window/mdiMenu.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <list>
#include <optional>
#include <unistd.h>

namespace main_window {

namespace {

QString g_helpFile;
StartConnect g_connect;
StartDone g_done;
QPointer<QLocalServer> g_server;
bool g_startEnded = false;
bool g_ending = false;
// The pipe from the signal handler to the main thread: read end, write end.
int g_signalPipe[2] = {-1, -1};

const QByteArray kShowRequest = "pokaz\n";

// Answers the login from PELIKOR_START_LOGIN and PELIKOR_START_HASLO (the
// start-up benchmark only, PELIKOR_START_QUIT "1" or "SIGTERM"): the user is
// admitted only with the right password.
class StartRozmowa : public core::Rozmowa {
public:
    StartRozmowa(QString id, QString haslo) : m_id(std::move(id)), m_haslo(std::move(haslo)) {}
    std::optional<QString> logowanie(platform::db::Database &db, const QString &) override
    {
        const std::vector<core::UzytkownikLogowania> users = core::UzytkownicyLogowania(db, m_id);
        if (users.empty() || !(users.front().haslo == m_haslo))
            return std::nullopt;
        return m_id;
    }

private:
    QString m_id;
    QString m_haslo;
};

bool connectAtStart(mdiMenu &mdi)
{
    if (!core::RegKeyEnum(core::kKluczBazy, core::BazyKlucze))
        return false;
    const QString quit = qEnvironmentVariable("PELIKOR_START_QUIT");
    const QString benchLogin = quit == QLatin1String("1") || quit == QLatin1String("SIGTERM")
        ? qEnvironmentVariable("PELIKOR_START_LOGIN")
        : QString();
    StartRozmowa bench(benchLogin, qEnvironmentVariable("PELIKOR_START_HASLO"));
    core::Rozmowa &ask = benchLogin.isEmpty() ? core::RozmowaOkna() : bench;
    if (!core::BaseListRead(*mdi.cmbBaza, ask))
        return false;
    const int i = mdi.cmbBaza->listIndex();
    if (i < 0 || i >= int(core::BazaLista.size()))
        return false;
    const core::BazaWpis entry = core::BazaLista[size_t(i)];
    core::BaseConnect(mdi.cmbBaza->value().toString(), entry.Haslo.tekst(), entry.TylkoOdczyt, false);
    mdi.ProgramBaseInit();
    core::BaseSetUser(core::BazaDb, entry.Uzytkownik);
    return core::BazaPolaczona;
}



// Only async-signal-safe calls: the byte tells the main thread.
void onEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

void bringToFront()
{
    QWidget *mdi = forms_common::MdiMenuWidget();
    if (!mdi)
        return;
    mdi->setWindowState((mdi->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    mdi->show();
    mdi->raise();
    mdi->activateWindow();
}

} // namespace

QString InstanceSocketName(const QString &title)
{
    return QStringLiteral("Wolvar-%1-%2").arg(::getuid()).arg(title);
}

void InstanceListen()
{
    if (g_server)
        g_server->close();
    const QString name = InstanceSocketName(core::ProgramTytul());
    auto *server = new QLocalServer(qApp);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        // A name left behind by a copy that ended without closing it.
        QLocalServer::removeServer(name);
        if (!server->listen(name)) {
            delete server;
            return;
        }
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket *peer = server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer] {
                if (peer->readAll().contains(kShowRequest.trimmed()))
                    bringToFront();
                peer->write("ok\n");
                peer->flush();
            });
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    g_server = server;
}

bool InstanceCheck(QWidget *splash)
{
    QString kept;
    bool end = false;
    try {
        if (core::RegRead(core::ProgramKlucz, QStringLiteral("Instancje"), QStringLiteral("1"))
            == QLatin1String("1"))
            return false;
        kept = core::ProgramTytul();
        core::ProgramTytulSet(kept + QStringLiteral("(1)"));
        QLocalSocket socket;
        socket.connectToServer(InstanceSocketName(kept));
        if (!socket.waitForConnected(1000)) {
            core::ProgramTytulSet(kept);
            return false;
        }
        // The question is seen whole and answered with the mouse: the
        // splash stays on top of every window and would cover it, so it
        // goes first (the start unloads it anyway).
        if (splash)
            splash->hide();
        if (core::KontekstOkien().rozmowa().pytanie(
                core::MessageBox::Question, QStringLiteral("Program ") + kept,
                QStringLiteral("Aplikacja o nazwie ") + kept
                    + QStringLiteral(" została już uruchomiona. Uruchomić drugą kopię aplikacji?"),
                false))
            return false;
        end = true;
        socket.write(kShowRequest);
        socket.flush();
        socket.waitForReadyRead(1000);
        socket.disconnectFromServer();
        core::ProgramTytulSet(kept);
        return true;
    } catch (...) {
        if (!kept.isEmpty() && !end)
            core::ProgramTytulSet(kept);
        return end;
    }
}

void KolorTlaRead()
{
    core::KolorTla = core::RegRead(core::ProgramKlucz, QStringLiteral("Kolor tla"), QStringLiteral("-2147483624"));
}

void HelpFileSet()
{
    const QString name = QStringLiteral("Pelikor.html");
    if (!core::FolderPomoc.isEmpty()) {
        g_helpFile = QDir(core::FolderPomoc).filePath(name);
        return;
    }
    const QString programHelp = QDir(core::ProgramFolder()).filePath(QStringLiteral("Help"));
    QStringList folders{programHelp};
    for (const QString &data : core::FolderyDanych())
        folders << QDir(data).filePath(QStringLiteral("pomoc"));
    g_helpFile = QDir(programHelp).filePath(name);
    for (const QString &folder : std::as_const(folders)) {
        const QString file = QDir(folder).filePath(name);
        if (QFileInfo(file).isFile()) {
            g_helpFile = QDir::cleanPath(file);
            return;
        }
    }
}

QString HelpFile() { return g_helpFile; }

void AutoRefreshSet(int minuty)
{
    auto *mdi = dynamic_cast<mdiMenu *>(forms_common::MdiMenu());
    if (!mdi || !mdi->mdiTimer)
        return;
    if (minuty <= 0) {
        mdi->mdiTimer->stop();
        return;
    }
    mdi->mdiTimer->setInterval(60000);
    mdi->mdiTimer->start();
    AutoRefreshLicznik = 0;
}

void StartConnectSet(StartConnect step) { g_connect = std::move(step); }
void StartDoneSet(StartDone done) { g_done = std::move(done); }

void ZakonczBezPytan()
{
    if (g_ending)
        return;
    g_ending = true;
    if (g_startEnded)
        if (auto *mdi = dynamic_cast<mdiMenu *>(forms_common::MdiMenu()))
            mdi->SaveOnUnload();
    // Every loop, a dialog's too; one a routine starts from now on returns
    // at once, so no question waits for an answer.
    QCoreApplication::exit(0);
}

bool ZakonczenieBezPytan() { return g_ending; }

void ZakonczenieNaSygnal()
{
    if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        ZakonczBezPytan();
    });
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    // The terminal closed (SIGHUP) and Ctrl+C in it (SIGINT) end the
    // program the same way, unless it was started to ignore them (nohup, a
    // background job of a shell): those stay ignored.
    for (const int sig : {SIGHUP, SIGINT}) {
        struct sigaction before {};
        if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            ::sigaction(sig, &action, nullptr);
    }
}

mdiMenu *Main()
{
    core::Klepsydra loading;
    QPointer<frmSplash> splash = new frmSplash;
    splash->show();
    QApplication::processEvents();

    core::RegPakietKeyCreate();
    // Settings that cannot be written are said in a window once the main
    // window shows: the program works on, but remembers nothing.
    const QString bladUstawien = core::RegZapisBlad();
    core::RegPakietKeyOpen();
    KolorTlaRead();
    if (InstanceCheck(splash)) {
        if (splash)
            forms_common::FormUnload(splash);
        return nullptr;
    }
    InstanceListen();
    HelpFileSet();
    // Mail attachments stay a day: a mail program may attach the file only
    // when the mail is sent, after this program ended.
    core::PocztaUsunStare(QDateTime::currentDateTime().addDays(-1));
    // Logo copies a killed drawing of an earlier version left behind.
    core::LogoKopieUsunStare(QDateTime::currentDateTime().addSecs(-60));

    // Every window works on the program's own context: the open database,
    // the logged-in user's rights and the program's dialogs.
    static core::KontekstProgramu kontekst;
    static core::KontekstZakres kontekstZakres(kontekst);

    auto *mdi = new mdiMenu;
    mdi->setAttribute(Qt::WA_DeleteOnClose);
    forms_common::MdiSizeSet(core::RozmiarMdi);
    mdi->show();
    QApplication::processEvents();
    // Load: the splash goes, the normal pointer comes back.
    if (splash)
        forms_common::FormUnload(splash);
    loading.zwolnij();
    if (!bladUstawien.isEmpty())
        core::Komunikat(mdi, core::MessageBox::Warning, core::ProgramTytul(), bladUstawien);

    core::Klepsydra connecting;
    bool connected = false;
    try {
        connected = g_connect ? g_connect(*mdi) : connectAtStart(*mdi);
    } catch (...) {
        core::ErrorLog(QStringLiteral("Main"));
    }
    if (connected) {
        forms_common::PrintMenuEnable(false);
        mdi->StartOkno();
        bool ok = false;
        const int minuty = int(core::AutoRefresh.trimmed().toDouble(&ok));
        AutoRefreshSet(ok ? qint16(minuty) : 0);
    } else {
        mdi->MenuBaseEnable(false);
        forms_common::PrintMenuEnable(false);
    }
    connecting.zwolnij();
    g_startEnded = true;
    if (g_done)
        g_done(*mdi);
    return mdi;
}

} // namespace main_window
