#pragma once

// Small helpers for the tests of the registers: a notifier that records what
// the routines report, and rows of registers and documents with only the
// columns that matter filled in.

#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "numbering/notifier.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariant>

class RecordingNotifier : public registers::Notifier {
public:
    struct Error {
        QString procedure;
        int number;
        QString message;
    };
    RecordingNotifier() : m_previous(registers::setNotifier(this)) {}
    ~RecordingNotifier() override { registers::setNotifier(m_previous); }

    void reportError(const QString &procedure, const platform::db::DbError &error) override
    {
        errors.append({procedure, error.number(), error.message()});
    }
    void warning(const QString &message) override { warnings.append(message); }
    void setBusy(bool busy) override { this->busy.append(busy); }

    QStringList procedures() const
    {
        QStringList p;
        for (const Error &e : errors)
            p << e.procedure;
        return p;
    }
    void clear()
    {
        errors.clear();
        warnings.clear();
        busy.clear();
    }

    QList<Error> errors;
    QStringList warnings;
    QList<bool> busy;

private:
    registers::Notifier *m_previous;
};

namespace fixture {

// A cash register (swrka) with the given numbering; returns its id.
inline qint32 addCashRegister(platform::db::Database &db, const QVariant &numberTemplate,
                              bool monthly = false, bool automatic = true, bool editable = false)
{
    db.execute(QStringLiteral("INSERT INTO swrka (nazwa, NumAuto, NumEdycja, NumMiesieczna, NumSzablon) "
                              "VALUES ('Kasa ' || (SELECT count(*) + 1 FROM swrka), ?, ?, ?, ?)"),
               {automatic, editable, monthly, numberTemplate});
    return qint32(db.lastInsertId());
}

// A cash document; amounts in ten-thousandths, a null QVariant for Null.
inline void addCashDoc(platform::db::Database &db, qint32 registerId, const QString &number,
                       const QDate &date, const QVariant &ma = QVariant(), const QVariant &wn = QVariant(),
                       qint64 opening = 0, qint64 closing = 0, bool closed = false)
{
    db.execute(QStringLiteral(
                   "INSERT INTO kadok (Indrka, Numer, Data, miesiac, rok, Inddok, Indopk, SaldoPocz, Ma, Wn, "
                   "SaldoKonc, Indoso, Datazap, wskzam) "
                   "VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, 'AD', '2024-01-01 12:00:00', ?)"),
               {registerId, number, date, date.month(), date.year(),
                ma.isNull() ? QStringLiteral("KW") : QStringLiteral("KP"), opening, ma, wn, closing, closed});
}

} // namespace fixture
