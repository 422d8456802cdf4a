#pragma once

// Small helpers for the tests of the registers: a recorder of what the
// routines report, and rows of registers and documents with only the
// columns that matter filled in.

#include "core/forms/dlgError.h"
#include "core/errorreport.h"
#include "core/rozmowa.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"

#include <QDate>
#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <QVariant>

// Records what the routines report through the common error reporter and
// the message boxes, instead of showing them (needs a QApplication: the
// reporter logs only, without one).
class ReportRecorder {
public:
    struct Error {
        QString procedure;
        int number;
    };
    ReportRecorder()
    {
        core::ErrorPresenterSet([this](core::dlgError &dlg) {
            errors.append({dlg.errFunkcja, dlg.txtErrorNumber->text().toInt()});
            dlg.cmdOK_Click();
        });
        m_previous = core::KomunikatPresenterSet([this](core::MessageBox::Icon, const QString &, const QString &text,
                                           core::MessageBox::StandardButtons, core::MessageBox::StandardButton) {
            warnings.append(text);
            return core::MessageBox::Ok;
        });
    }
    ~ReportRecorder()
    {
        core::ErrorPresenterSet({});
        core::KomunikatPresenterSet(std::move(m_previous));
    }
    ReportRecorder(const ReportRecorder &) = delete;
    ReportRecorder &operator=(const ReportRecorder &) = delete;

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
    }

    QList<Error> errors;
    QStringList warnings;

private:
    core::KomunikatPresenter m_previous;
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

// The cash register's reports checked against its documents both ways,
// recomputed in plain SQL: each report's sums are those of the documents
// that name it, it opens at its first document's opening balance and at the
// close of the report before it, and closes at its last document's closing
// balance and at its opening plus its sums; each document that names a
// report names one of the register. One line per disagreement; empty when
// they all agree.
inline QStringList cashReportFindings(platform::db::Database &db, qint32 registerId)
{
    QStringList out;
    const auto amount = [](const QVariant &v) { return v.isNull() ? QStringLiteral("null") : v.toString(); };
    const platform::db::RecordSet rs = db.snapshot(QStringLiteral(
        "SELECT r.Numer, r.SaldoPocz, ifnull(r.SumaWn, 0), ifnull(r.SumaMa, 0), r.SaldoKonc, "
        " (SELECT ifnull(sum(k.Wn), 0) FROM kadok k WHERE k.Indrka = r.Indrka AND k.Numrap = r.Numer), "
        " (SELECT ifnull(sum(k.Ma), 0) FROM kadok k WHERE k.Indrka = r.Indrka AND k.Numrap = r.Numer), "
        " (SELECT k.SaldoPocz FROM kadok k WHERE k.Indrka = r.Indrka AND k.Numrap = r.Numer "
        "  ORDER BY k.rok, k.miesiac, Val(k.Numer), k.Numer LIMIT 1), "
        " (SELECT k.SaldoKonc FROM kadok k WHERE k.Indrka = r.Indrka AND k.Numrap = r.Numer "
        "  ORDER BY k.rok DESC, k.miesiac DESC, Val(k.Numer) DESC, k.Numer DESC LIMIT 1), "
        " r.SaldoPocz + ifnull(r.SumaMa, 0) - ifnull(r.SumaWn, 0) "
        "FROM karap r WHERE r.Indrka = ? ORDER BY r.rok, r.miesiac, Val(r.Numer), r.Numer"),
        {registerId});
    QVariant previousClose;
    for (const QVariantList &r : rs.rows()) {
        const QString rk = QStringLiteral("RK ") + r.at(0).toString();
        if (r.at(2) != r.at(5) || r.at(3) != r.at(6))
            out << rk + QStringLiteral(" sumy %1/%2, dokumenty %3/%4")
                            .arg(amount(r.at(2)), amount(r.at(3)), amount(r.at(5)), amount(r.at(6)));
        if (r.at(7).isNull())
            out << rk + QStringLiteral(" bez dokumentów");
        else if (r.at(1) != r.at(7))
            out << rk + QStringLiteral(" otwiera %1, pierwszy dokument %2").arg(amount(r.at(1)), amount(r.at(7)));
        if (!r.at(8).isNull() && r.at(4) != r.at(8))
            out << rk + QStringLiteral(" zamyka %1, ostatni dokument %2").arg(amount(r.at(4)), amount(r.at(8)));
        if (r.at(4) != r.at(9))
            out << rk + QStringLiteral(" zamyka %1, z sum %2").arg(amount(r.at(4)), amount(r.at(9)));
        if (previousClose.isValid() && r.at(1) != previousClose)
            out << rk + QStringLiteral(" otwiera %1, poprzedni zamyka %2").arg(amount(r.at(1)), amount(previousClose));
        previousClose = r.at(4);
    }
    const platform::db::RecordSet orphans = db.snapshot(
        QStringLiteral("SELECT Numer, Numrap FROM kadok k WHERE Indrka = ? AND ifnull(Numrap, '') <> '' AND NOT "
                       "EXISTS (SELECT 1 FROM karap r WHERE r.Indrka = k.Indrka AND r.Numer = k.Numrap)"),
        {registerId});
    for (const QVariantList &r : orphans.rows())
        out << QStringLiteral("dokument %1 w nieistniejącym RK %2").arg(r.at(0).toString(), r.at(1).toString());
    return out;
}

} // namespace fixture
