#pragma once

// Helpers of the dictionary tests: answers to the windows' questions, the
// messages shown, and the database the windows work on.

#include "core/coretest.h"
#include "core/kontekst.h"
#include "core/rozmowa.h"
#include "dictionaries/slownikokno.h"
#include "fixtures/testenv.h"
#include "platform/controls/wollist.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

// Answers the windows' questions from a queue (Cancel when it is empty)
// and records them.
struct Pytania {
    QList<core::MessageBox::StandardButton> odpowiedzi;
    QStringList zadane;
    QStringList tytuly;
    Pytania()
    {
        core::KomunikatPresenterSet([this](core::MessageBox::Icon icon, const QString &title, const QString &text,
                                           core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
            if (icon != core::MessageBox::Question)
                qWarning("not a question: %s", qPrintable(text));
            tytuly << title;
            zadane << text;
            return odpowiedzi.isEmpty() ? core::MessageBox::Cancel : odpowiedzi.takeFirst();
        });
    }
    ~Pytania() { core::KomunikatPresenterSet({}); }
};

// Answers the windows' message boxes from a queue (No when it is empty)
// and records them, whatever their icon.
struct Okna {
    QList<core::MessageBox::StandardButton> odpowiedzi;
    QStringList zadane;
    Okna()
    {
        core::KomunikatPresenterSet([this](core::MessageBox::Icon, const QString &, const QString &text,
                                           core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
            zadane << text;
            return odpowiedzi.isEmpty() ? core::MessageBox::No : odpowiedzi.takeFirst();
        });
    }
    ~Okna() { core::KomunikatPresenterSet({}); }
};

// Records the plain messages (an OK button only) instead of showing them;
// questions go on to the presenter installed before (Pytania, Okna).
struct Komunikaty {
    QStringList pokazane;
    core::KomunikatPresenter poprzedni;
    Komunikaty()
    {
        poprzedni = core::KomunikatPresenterSet([this](core::MessageBox::Icon icon, const QString &title,
                                                       const QString &text, core::MessageBox::StandardButtons buttons,
                                                       core::MessageBox::StandardButton defaultButton) {
            if (buttons == core::MessageBox::Ok) {
                pokazane << text;
                return core::MessageBox::Ok;
            }
            return poprzedni ? poprzedni(icon, title, text, buttons, defaultButton) : defaultButton;
        });
    }
    ~Komunikaty() { core::KomunikatPresenterSet(std::move(poprzedni)); }
};

// The windows work on the fixture's database; the user may edit unless told.
struct SlownikSrodowisko {
    TestEnv env;
    core::KontekstStaly kontekst{env.isOpen() ? &env.db() : nullptr};
    core::KontekstZakres zakres{kontekst};
    bool &tylkoOdczyt = kontekst.widokTylko;
    explicit SlownikSrodowisko(const TestEnv::Options &options = {})
        : env(options)
    {
        dictionaries::SlownikComboRefreshSet({});
    }
    platform::db::Database &db() { return env.db(); }
    qint64 ile(const QString &sql, const QVariantList &p = {}) { return db().scalar(sql, p).toLongLong(); }
};

inline TestEnv::Options demo()
{
    TestEnv::Options o;
    o.demo = true;
    return o;
}

// Clicks the list row that shows `text` (the first one).
inline void kliknijWiersz(dictionaries::SlownikOkno &w, const QString &text)
{
    platform::controls::WolList *l = w.lista();
    for (int i = 0; i < l->count(); ++i) {
        if (l->item(i)->text() == text) {
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i)).center());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row shows ") + text));
}

// Replaces the text of a box as the user would type it.
inline void wpisz(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(e, Qt::Key_Delete);
        return;
    }
    // Key events carrying the text, so Polish letters arrive as typed.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &release);
    }
}

inline QStringList wiersze(dictionaries::SlownikOkno &w)
{
    QStringList r;
    for (int i = 0; i < w.lista()->count(); ++i)
        r << w.lista()->item(i)->text();
    return r;
}
