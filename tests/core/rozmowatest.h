#pragma once

// Helpers of the tests of opening a database and logging in.
//
// RozmowaTest answers the questions and dialogs of the core routines from
// queues and records what they showed. OknoTest stands in for the main
// window. Komunikaty records the message boxes that dialogs show.

#include "core/rozmowa.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtTest>
#include <deque>
#include <functional>
#include <source_location>

struct Pokazany {
    core::MessageBox::Icon icon;
    QString title;
    QString text;
};

class RozmowaTest : public core::Rozmowa {
public:
    std::vector<Pokazany> shown;
    QStringList pytania;                     // questions asked
    std::deque<bool> odpowiedzi;                 // answers to questions; Yes when empty
    QStringList opisy;                       // what hasloBazy was asked about
    std::deque<QString> hasla;                   // typed database passwords; cancel when empty
    QStringList podpisy;                     // captions of the new-password dialogs
    std::deque<std::optional<QString>> nowe;     // new passwords; cancel when empty
    QStringList logowania;                   // default ids the login list was shown with
    std::deque<std::optional<QString>> wybory;   // users chosen in the login list; cancel when empty

    void komunikat(core::MessageBox::Icon icon, const QString &title, const QString &text) override
    {
        shown.push_back({icon, title, text});
    }
    // Queued answers; a cancelled dialog is a missing optional.
    template <typename T>
    static T take(std::deque<T> &queue, T fallback)
    {
        if (!queue.empty()) {
            fallback.swap(queue.front());
            queue.pop_front();
        }
        return fallback;
    }
    static bool take(std::deque<bool> &queue, bool fallback)
    {
        if (!queue.empty()) {
            fallback = queue.front();
            queue.pop_front();
        }
        return fallback;
    }
    bool pytanie(core::MessageBox::Icon icon, const QString &title, const QString &text, bool) override
    {
        shown.push_back({icon, title, text});
        pytania << text;
        return take(odpowiedzi, true);
    }
    core::HasloBazy hasloBazy(const QString &opis) override
    {
        opisy << opis;
        return core::HasloBazy(take(hasla, QString()));
    }
    std::optional<core::HasloBazy> noweHaslo(const QString &caption) override
    {
        podpisy << caption;
        const std::optional<QString> haslo = take(nowe, std::optional<QString>());
        return haslo ? std::optional<core::HasloBazy>(core::HasloBazy(*haslo)) : std::nullopt;
    }
    std::optional<QString> logowanie(platform::db::Database &, const QString &defaultId) override
    {
        logowania << defaultId;
        return take(wybory, std::optional<QString>());
    }
    QString plik;                            // the file chosen to open; "" cancels
    QStringList okna;                        // titles of the open-file dialogs

    QString plikBazy(const QString &title, const QString &) override
    {
        okna << title;
        return plik;
    }
    QString wybor;                           // the file chosen in plikWybierz; "" cancels
    QStringList tytulyPlikow;                // titles of those file dialogs
    QStringList filtryPlikow;                // the files they listed

    QString plikWybierz(const QString &title, const QString &, bool, const core::RodzajPlikow &pliki) override
    {
        tytulyPlikow << title;
        filtryPlikow << pliki.filtr;
        return wybor;
    }
    QString folder;                          // the folder chosen in folderWybierz; "" cancels
    QStringList tytulyFolderow;              // titles of those folder dialogs

    QString folderWybierz(const QString &title, const QString &) override
    {
        tytulyFolderow << title;
        return folder;
    }
    QStringList texts() const
    {
        QStringList t;
        for (const Pokazany &p : shown)
            t << p.text;
        return t;
    }
};

class OknoTest : public core::OknoGlowne {
public:
    int indeks = 0;
    bool zamknij = true;
    int zamkniecia = 0;
    int zmianyUzytkownika = 0;
    QStringList statusy;
    QStringList konserwowane;   // file names handed to the periodic maintenance

    OknoTest() { core::OknoGlowneSet(this); }
    ~OknoTest() override { core::OknoGlowneSet(nullptr); }
    int bazaIndeks() override { return indeks; }
    bool formCloseAll() override
    {
        ++zamkniecia;
        return zamknij;
    }
    void uzytkownikZmieniony() override { ++zmianyUzytkownika; }
    void statusText(const QString &text) override { statusy << text; }
    void bazaKonserwacja(const QString &path, const QString &) override
    {
        konserwowane << QFileInfo(path).fileName();
    }
};

// Records the message boxes and answers them.
class Komunikaty {
public:
    std::vector<Pokazany> shown;
    // The default button of each box shown, in the order of `shown`.
    std::vector<core::MessageBox::StandardButton> domyslne;
    core::MessageBox::StandardButton odpowiedz = core::MessageBox::Ok;
    // Runs as each box comes up (what the user sees behind it).
    std::function<void(const Pokazany &)> przy;

    Komunikaty()
    {
        core::KomunikatPresenterSet([this](core::MessageBox::Icon icon, const QString &title, const QString &text,
                                           core::MessageBox::StandardButtons,
                                           core::MessageBox::StandardButton domyslny) {
            domyslne.push_back(domyslny);
            shown.push_back({icon, title, text});
            if (przy)
                przy(shown.back());
            return odpowiedz;
        });
    }
    ~Komunikaty() { core::KomunikatPresenterSet({}); }
    QStringList texts() const
    {
        QStringList t;
        for (const Pokazany &p : shown)
            t << p.text;
        return t;
    }
};

// Which openings of a modal window NaModalnym drives.
enum class Otwarcia { Pierwsze, Kazde };

// Drives the first modal window of type T that opens while the guard lives
// (e.g. a dialog shown with exec() by the code under test), or every one
// with Otwarcia::Kazde (each window object once): `drive` runs on it once
// it is visible and active, so the focus has settled as the user would find
// it. The guard's end stops its timer and fails the test when the first
// window never opened (with Kazde the test checks ile() itself); a window
// that opens but never becomes active fails the test and is closed, so a
// test never hangs on it.
//
//     NaModalnym<dlgUserLista> lista([&](dlgUserLista *d) { ... });
//     BaseLogin(...);             // shows the list and returns when it closed
//     QVERIFY(lista.zrobione());
template <typename T>
class NaModalnym {
public:
    explicit NaModalnym(std::function<void(T *)> drive, Otwarcia ktore = Otwarcia::Pierwsze,
                        std::source_location where = std::source_location::current())
        : m_drive(std::move(drive)), m_kazde(ktore == Otwarcia::Kazde), m_where(where)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
        m_timer.start();
    }
    ~NaModalnym()
    {
        m_timer.stop();
        if (m_count == 0 && !m_kazde && !m_failed && !QTest::currentTestFailed())
            QTest::qFail("the awaited modal window never opened", m_where.file_name(), int(m_where.line()));
    }
    NaModalnym(const NaModalnym &) = delete;
    NaModalnym &operator=(const NaModalnym &) = delete;

    // True once `drive` ran; how many windows it drove.
    bool zrobione() const { return m_count > 0; }
    int ile() const { return m_count; }

private:
    void poll()
    {
        T *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible() || w == m_last.data()) {
            m_shown.invalidate();
            return;
        }
        if (!w->isActiveWindow()) {
            if (!m_shown.isValid()) {
                m_shown.start();
            } else if (m_shown.hasExpired(30000)) {
                m_timer.stop();
                m_failed = true;
                QTest::qFail("the modal window never became active", m_where.file_name(), int(m_where.line()));
                w->close();
            }
            return;
        }
        if (!m_kazde)
            m_timer.stop();
        m_last = w;
        ++m_count;
        m_drive(w);
    }

    std::function<void(T *)> m_drive;
    bool m_kazde;
    std::source_location m_where;
    QTimer m_timer;
    QElapsedTimer m_shown;
    QPointer<T> m_last;   // the window driven last, never driven again
    int m_count = 0;
    bool m_failed = false;
};
