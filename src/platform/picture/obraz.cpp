#include "platform/picture/obraz.h"
#include "platform/proces.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QElapsedTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

#include <memory>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr quint32 kKluczPlaceable = 0x9AC6CDD7;
// The environment variable that gives the helper its lifeline's number.
constexpr const char *kZmiennaLiny = "PELIKOR_LINA";
constexpr qsizetype kPlaceable = 22;        // the placeable header's bytes
constexpr qsizetype kNaglowekWmf = 18;      // the metafile header's bytes

// The helper's address space.
constexpr rlim_t kLimitPamieci = rlim_t(1536) << 20;
// The largest picture it may hand back (a side, in pixels).
constexpr quint32 kNajwiekszyBok = 4096;

quint16 slowo(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 podwojne(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// Where the metafile header begins (0, or 22 after a placeable header);
// -1 when `bytes` hold no metafile header there.
qsizetype poczatekWmf(const QByteArray &bytes)
{
    qsizetype at = 0;
    if (bytes.size() >= 4 && podwojne(bytes, 0) == kKluczPlaceable)
        at = kPlaceable;
    if (bytes.size() < at + kNaglowekWmf)
        return -1;
    const quint16 typ = slowo(bytes, at);            // 1 in memory, 2 on disk
    const quint16 rozmiar = slowo(bytes, at + 2);    // the header's size in words: 9
    const quint16 wersja = slowo(bytes, at + 4);     // 0x0100 or 0x0300
    if ((typ != 1 && typ != 2) || rozmiar != 9 || (wersja != 0x0100 && wersja != 0x0300))
        return -1;
    return at;
}

// The picture in the helper's output; null unless it is whole.
QImage odczytaj(const QByteArray &wyjscie)
{
    if (wyjscie.size() < 12 || !wyjscie.startsWith("PKOB"))
        return {};
    quint32 w = 0, h = 0;
    std::memcpy(&w, wyjscie.constData() + 4, 4);
    std::memcpy(&h, wyjscie.constData() + 8, 4);
    if (w == 0 || h == 0 || w > kNajwiekszyBok || h > kNajwiekszyBok
        || wyjscie.size() != 12 + qsizetype(w) * qsizetype(h) * 4)
        return {};
    QImage obraz(int(w), int(h), QImage::Format_RGB32);
    if (obraz.isNull())
        return {};
    const char *p = wyjscie.constData() + 12;
    for (int y = 0; y < int(h); ++y, p += qsizetype(w) * 4)
        std::memcpy(obraz.scanLine(y), p, size_t(w) * 4);
    return obraz;
}

struct Zapamietany {
    QByteArray skrot;   // SHA-256 of the bytes drawn
    Rysunek rysunek;
    // False for a first refusal for processor time: kept only to know the
    // second, not handed back.
    bool pewny = true;
};

QMutex pamiecMutex;
// Never freed: a drawing thread may still finish while the program exits.
QHash<QString, Zapamietany> &pamiec()
{
    static auto *p = new QHash<QString, Zapamietany>;
    return *p;
}

} // namespace

namespace {

std::atomic_bool programZeSrodowiska{false};
std::atomic_int czekanieWTestach{0};   // 0: kCzekanieMs
std::atomic_int czasProcesoraWTestach{0};   // 0: kCzasProcesoraS

// A bound of one drawing: the caller's, else the one the tests set, else
// the program's own.
int wMocy(int zLimitow, const std::atomic_int &wTestach, int domyslnie)
{
    const int v = zLimitow > 0 ? zLimitow : wTestach.load();
    return v > 0 ? v : domyslnie;
}

// In the helper's process between fork and exec (system calls only): a
// session of its own, the end of the program as its own end, its bounds,
// and none of the program's open files but its pipes and its lifeline's
// end (`lina`).
void wDzieckuPrzedExec(int czasProcesoraS, pid_t program, int lina)
{
    // No controlling terminal: nothing it does reaches the one the program
    // was started from, and the terminal's signals do not reach it.
    setsid();
    // Killed when the thread that started it ends (it waits for the helper
    // to the end, so only with the program); should the program have gone
    // before this line, it ends now. The lifeline ends it when the program
    // ends however its threads end (rysownik/klatka.h).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != program)
        _exit(127);
    // Past the soft bound the kernel sends SIGXCPU; past the hard one,
    // SIGKILL (a helper that caught the first).
    const rlimit cpu{rlim_t(czasProcesoraS), rlim_t(czasProcesoraS) + 1};
    const rlimit pamiec{kLimitPamieci, kLimitPamieci};
    const rlimit rdzen{0, 0};
    setrlimit(RLIMIT_CPU, &cpu);
    setrlimit(RLIMIT_AS, &pamiec);
    setrlimit(RLIMIT_CORE, &rdzen);
    // Every descriptor above standard error closes at exec; QProcess's own
    // report of a failed exec is one of them already.
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        rlimit pliki{};
        const int najwiecej = getrlimit(RLIMIT_NOFILE, &pliki) == 0 && pliki.rlim_cur < rlim_t(1) << 20
            ? int(pliki.rlim_cur)
            : 1 << 20;
        for (int fd = 3; fd < najwiecej; ++fd)
            fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    fcntl(lina, F_SETFD, 0);
}

// The helper's lifeline: a pipe whose writing end only this program holds
// (closed in every program it starts) until the drawing is over, so that
// it closes when the program ends, however it ends.
class Lina {
public:
    Lina()
    {
        if (pipe2(m_koniec, O_CLOEXEC) != 0)
            m_koniec[0] = m_koniec[1] = -1;
    }
    ~Lina()
    {
        zamknijCzytanie();
        if (m_koniec[1] >= 0)
            ::close(m_koniec[1]);
    }
    Lina(const Lina &) = delete;
    Lina &operator=(const Lina &) = delete;
    bool ok() const { return m_koniec[0] >= 0; }
    int czytanie() const { return m_koniec[0]; }
    // Once the helper has it.
    void zamknijCzytanie()
    {
        if (m_koniec[0] >= 0)
            ::close(m_koniec[0]);
        m_koniec[0] = -1;
    }

private:
    int m_koniec[2];
};

// The processor time, in milliseconds, of this process's children that
// have ended and been waited for.
qint64 czasDzieci()
{
    rusage u{};
    if (getrusage(RUSAGE_CHILDREN, &u) != 0)
        return 0;
    return (qint64(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// Why a helper that a signal ended drew nothing. SIGXCPU is the kernel's
// word at the helper's processor bound, and SIGKILL is its last one a
// second later, but also what the out-of-memory killer, a user's kill -9
// or the end of the session send: a SIGKILL counts as the bound's only
// when the children this process waited for meanwhile used at least the
// bound's processor time (`czasMs`; drawings at the same time add theirs,
// so it may take an outside kill of a helper that worked long for the
// bound's, never one of a helper that did not). SIGTERM, SIGHUP and SIGINT
// come from outside only. Every other signal (a crash, the sandbox's
// refusal) is the helper's failing on the bytes.
Odmowa dlaczegoZabity(int sygnal, qint64 czasMs, int czasProcesoraS)
{
    switch (sygnal) {
    case SIGXCPU:
        return Odmowa::ZaDuzoPracy;
    case SIGKILL:
        return czasMs >= qint64(czasProcesoraS) * 1000 ? Odmowa::ZaDuzoPracy : Odmowa::Przerwany;
    case SIGTERM:
    case SIGHUP:
    case SIGINT:
        return Odmowa::Przerwany;
    default:
        return Odmowa::NieObraz;
    }
}

// From the first helper on, the program is not dumpable: no process of
// its user (a helper taken over by a picture first of all) may trace it,
// read its memory (/proc/PID/mem, where the database's key is), its
// environment, or take its open files (/proc/PID/fd, pidfd_getfd), and a
// crash leaves no core file with the key in it. It stays so for good: two
// drawings at once would otherwise need to agree when to give it back, and
// nothing the program does needs it.
void bezDostepuZZewnatrz()
{
    static const bool zrobione = ProcesBezZrzutow();
    (void)zrobione;
}

} // namespace

void ProgramRysujacyZeSrodowiska(bool tak)
{
    programZeSrodowiska = tak;
}

int CzekanieWTestach(int ms)
{
    return czekanieWTestach.exchange(std::max(0, ms));
}

int CzasProcesoraWTestach(int s)
{
    return czasProcesoraWTestach.exchange(std::max(0, s));
}

QString ProgramRysujacy()
{
    const auto wykonywalny = [](const QString &file) {
        const QFileInfo info(file);
        return info.isFile() && info.isExecutable();
    };
    if (programZeSrodowiska) {
        const QString env = qEnvironmentVariable("PELIKOR_OBRAZ");
        if (!env.isEmpty() && wykonywalny(env))
            return env;
    }
    if (QCoreApplication::instance()) {
        const QString obok = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pelikor-obraz"));
        if (wykonywalny(obok))
            return obok;
    }
    return QString();
}

Rysunek Narysuj(const QByteArray &bytes, const Limity &limity)
{
    Rysunek r;
    if (bytes.isEmpty())
        return r;
    const QString program = ProgramRysujacy();
    if (program.isEmpty()) {
        r.odmowa = Odmowa::BrakProgramu;
        return r;
    }
    QProcess p;
    p.setProgram(program);
    p.setStandardErrorFile(QProcess::nullDevice());
    // None of the program's environment (its paths, its settings, what
    // the user or a script put there): the helper sets what Qt needs.
    Lina lina;
    if (!lina.ok()) {
        r.odmowa = Odmowa::BrakProgramu;
        return r;
    }
    QProcessEnvironment srodowisko;
    srodowisko.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    srodowisko.insert(QString::fromLatin1(kZmiennaLiny), QString::number(lina.czytanie()));
    // The user's runtime folder, where it has one, so that Qt's display in
    // the helper makes none of its own.
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        srodowisko.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    p.setProcessEnvironment(srodowisko);
    const int czasProcesoraS = wMocy(limity.czasProcesoraS, czasProcesoraWTestach, kCzasProcesoraS);
    bezDostepuZZewnatrz();
    const pid_t rodzic = getpid();
    const int czytanieLiny = lina.czytanie();
    p.setChildProcessModifier(
        [czasProcesoraS, rodzic, czytanieLiny] { wDzieckuPrzedExec(czasProcesoraS, rodzic, czytanieLiny); });
    const qsizetype najwiecej = 12 + qsizetype(kNajwiekszyBok) * kNajwiekszyBok * 4;
    const int czekanieMs = wMocy(limity.czekanieMs, czekanieWTestach, kCzekanieMs);
    QByteArray wyjscie;
    bool zaDlugo = false;   // stopped by the clock
    bool zatrzymany = false;   // stopped by this function: its output ran over
    const auto czytaj = [&] {
        wyjscie += p.readAllStandardOutput();
        if (wyjscie.size() > najwiecej && p.state() != QProcess::NotRunning) {
            zatrzymany = true;
            p.kill();
        }
    };
    const qint64 czasPrzed = czasDzieci();
    p.start(QIODevice::ReadWrite);
    // A slow start on a busy machine is no missing helper; the clock's
    // bound counts from here.
    if (!p.waitForStarted(kCzekanieMs)) {
        r.odmowa = Odmowa::BrakProgramu;
        return r;
    }
    lina.zamknijCzytanie();
    const bool wPetli = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (wPetli) {
        // The windows are painted and the timers run while the helper
        // draws; input waits (it is not lost).
        QEventLoop petla;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&p, &QProcess::readyReadStandardOutput, &petla, czytaj);
        QObject::connect(&p, &QProcess::finished, &petla, &QEventLoop::quit);
        QObject::connect(&limit, &QTimer::timeout, &petla, [&] {
            zaDlugo = true;
            p.kill();
        });
        p.write(bytes);
        p.closeWriteChannel();
        limit.start(czekanieMs);
        if (p.state() != QProcess::NotRunning)
            petla.exec(QEventLoop::ExcludeUserInputEvents);
        limit.stop();
    } else {
        p.write(bytes);
        p.closeWriteChannel();
        QElapsedTimer czas;
        czas.start();
        while (p.state() != QProcess::NotRunning) {
            const qint64 zostalo = czekanieMs - czas.elapsed();
            if (zostalo <= 0) {
                zaDlugo = true;
                p.kill();
                p.waitForFinished(1000);
                break;
            }
            p.waitForReadyRead(int(zostalo));
            czytaj();
        }
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(1000);
    }
    czytaj();
    if (p.exitStatus() == QProcess::CrashExit)
        r.sygnal = p.exitCode();
    // A kernel or libseccomp that cannot shut the helper in: no picture,
    // whatever it wrote.
    if (!zaDlugo && p.exitStatus() == QProcess::NormalExit && p.exitCode() == kKodBezKlatki) {
        r.odmowa = Odmowa::BezKlatki;
        return r;
    }
    if (!zaDlugo && p.exitStatus() == QProcess::NormalExit && p.exitCode() == kKodZaDuzoPikseli) {
        r.odmowa = Odmowa::ZaDuzoPikseli;
        return r;
    }
    // A whole answer that passes its checks is the picture, however the
    // helper ended after it: the processor bound may come while it exits.
    r.obraz = odczytaj(wyjscie);
    if (!r.obraz.isNull()) {
        r.odmowa = Odmowa::Brak;
        return r;
    }
    if (zaDlugo) {
        r.odmowa = Odmowa::ZaDlugo;
        return r;
    }
    const bool sygnal = !zatrzymany && p.exitStatus() == QProcess::CrashExit;
    r.odmowa = sygnal ? dlaczegoZabity(p.exitCode(), czasDzieci() - czasPrzed, czasProcesoraS) : Odmowa::NieObraz;
    return r;
}

QImage ObrazZDanych(const QByteArray &bytes)
{
    return Narysuj(bytes).obraz;
}

QImage ObrazZPliku(const QString &path)
{
    QFile plik(path);
    if (path.isEmpty() || !plik.open(QIODevice::ReadOnly))
        return {};
    return ObrazZDanych(plik.readAll());
}

Rysunek NarysujZapamietany(const QString &wlasciciel, const QByteArray &bytes, bool *zPamieci)
{
    const QByteArray skrot = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    {
        QMutexLocker lock(&pamiecMutex);
        const auto it = pamiec().constFind(wlasciciel);
        if (it != pamiec().cend() && it->skrot == skrot && it->pewny) {
            if (zPamieci)
                *zPamieci = true;
            return it->rysunek;
        }
    }
    if (zPamieci)
        *zPamieci = false;
    const Rysunek r = Narysuj(bytes);
    // What says nothing of the bytes is not remembered: the next call
    // looks for the helper again, or draws again on a machine less busy.
    // A helper killed from outside (Przerwany) says nothing of the bytes
    // either. The processor time a picture takes grows with the machine's
    // load (shared caches and cores): a first refusal for it is not
    // remembered, the next call draws again, and only a second refusal of
    // the same bytes is.
    if (r.odmowa != Odmowa::BrakProgramu && r.odmowa != Odmowa::ZaDlugo && r.odmowa != Odmowa::Przerwany
        && r.odmowa != Odmowa::BezKlatki) {
        QMutexLocker lock(&pamiecMutex);
        const auto bylo = pamiec().constFind(wlasciciel);
        const bool drugaOdmowaCzasu = bylo != pamiec().cend() && bylo->skrot == skrot && !bylo->pewny;
        pamiec().insert(wlasciciel, Zapamietany{skrot, r, r.odmowa != Odmowa::ZaDuzoPracy || drugaOdmowaCzasu});
    }
    return r;
}

void RysujWTle(QObject *odbiorca, std::function<Rysunek()> rysuj, std::function<void(const Rysunek &)> gotowe)
{
    auto wynik = std::make_shared<Rysunek>();
    QThread *watek = QThread::create([wynik, rysuj = std::move(rysuj)] { *wynik = rysuj(); });
    // `finished` comes from the drawing thread: queued to the receiver's
    // thread, and dropped with the connection when the receiver is gone.
    QObject::connect(watek, &QThread::finished, odbiorca, [wynik, gotowe = std::move(gotowe)] { gotowe(*wynik); });
    QObject::connect(watek, &QThread::finished, watek, &QObject::deleteLater);
    watek->start();
}

Rysunek RysujIZaczekaj(const std::function<Rysunek()> &rysuj)
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return rysuj();
    Rysunek wynik;
    QEventLoop petla;
    std::unique_ptr<QThread> watek(QThread::create([&] { wynik = rysuj(); }));
    QObject::connect(watek.get(), &QThread::finished, &petla, &QEventLoop::quit);
    watek->start();
    petla.exec(QEventLoop::ExcludeUserInputEvents);
    watek->wait();
    return wynik;
}

int LinaPomocnika()
{
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue(kZmiennaLiny, &ok);
    return ok && fd > STDERR_FILENO ? fd : -1;
}

qint64 WmfDlugosc(const QByteArray &bytes)
{
    const qsizetype at = poczatekWmf(bytes);
    if (at < 0)
        return 0;
    return qint64(at) + qint64(podwojne(bytes, at + 6)) * 2;
}

} // namespace platform
