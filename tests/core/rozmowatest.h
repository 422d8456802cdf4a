#pragma once

// Helpers of the tests of opening a database and logging in.
//
// RozmowaTest answers the questions and dialogs of the core routines from
// queues and records what they showed. OknoTest stands in for the main
// window. Komunikaty records the message boxes that dialogs show.

#include "core/msgbox.h"
#include "core/rozmowa.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>

struct Pokazany {
    QMessageBox::Icon icon;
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

    void komunikat(QMessageBox::Icon icon, const QString &title, const QString &text) override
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
    bool pytanie(QMessageBox::Icon icon, const QString &title, const QString &text, bool) override
    {
        shown.push_back({icon, title, text});
        pytania << text;
        return take(odpowiedzi, true);
    }
    QString hasloBazy(const QString &opis) override
    {
        opisy << opis;
        return take(hasla, QString());
    }
    std::optional<QString> noweHaslo(const QString &caption) override
    {
        podpisy << caption;
        return take(nowe, std::optional<QString>());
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
};

// Records the message boxes (Komunikat and MsgShow) and answers them.
class Komunikaty {
public:
    std::vector<Pokazany> shown;
    QMessageBox::StandardButton odpowiedz = QMessageBox::Ok;

    Komunikaty()
    {
        core::KomunikatPresenterSet([this](QMessageBox::Icon icon, const QString &title, const QString &text,
                                           QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            shown.push_back({icon, title, text});
            return odpowiedz;
        });
        core::MsgPresenterSet([this](core::MsgIcon icon, const QString &title, const QString &text) {
            shown.push_back({icon == core::MsgIcon::Information ? QMessageBox::Information
                             : icon == core::MsgIcon::Warning   ? QMessageBox::Warning
                                                                : QMessageBox::Critical,
                             title, text});
        });
    }
    ~Komunikaty()
    {
        core::KomunikatPresenterSet({});
        core::MsgPresenterSet({});
    }
    QStringList texts() const
    {
        QStringList t;
        for (const Pokazany &p : shown)
            t << p.text;
        return t;
    }
};

// Runs `drive` on the first modal window of type T that opens (e.g. a dialog
// shown with exec() by the code under test). The returned flag turns true
// once it ran.
template <typename T>
std::shared_ptr<bool> naModalnym(std::function<void(T *)> drive)
{
    auto done = std::make_shared<bool>(false);
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, drive, done] {
        if (T *w = qobject_cast<T *>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            *done = true;
            drive(w);
        }
    });
    timer->start();
    return done;
}
