#pragma once

// karTEST: a list window over the fixture table fx, written the way every
// list window of the program plugs into KarOkno. It has a quick filter
// (the name) in the first band, New/Edit/Delete buttons in the second, a
// sum row (count under "Numer", the amount summed under "Kwota") and a
// standard order on the "Data" column. Its "editor" is the test itself:
// the test changes fx and calls KarRefreshRow as an editor does after a
// save or delete. dajTEST is the same list as a picker that hands the
// chosen row to its caller.

#include "forms_common/list/karokno.h"
#include "forms_common/list/karpasek.h"
#include "platform/db/database.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fixture {

// fx: id, numer, nazwa, kwota (ten-thousandths), data (ISO), uwagi.
inline void createFx(platform::db::Database &db, int rows)
{
    db.executeScript(QStringLiteral(
        "CREATE TABLE fx (id INTEGER PRIMARY KEY, numer TEXT, nazwa TEXT COLLATE PLCI, kwota INTEGER, "
        "data TEXT, uwagi TEXT);"));
    platform::db::Transaction t(db);
    auto st = db.prepare(QStringLiteral("INSERT INTO fx VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= rows; ++i) {
        st.reset();
        st.bindInt(1, i);
        st.bindText(2, QStringLiteral("%1/2026").arg(i));
        st.bindText(3, i % 3 == 0 ? QStringLiteral("Łódź Hurt %1").arg(i) : QStringLiteral("Firma %1").arg(i));
        st.bindInt(4, qint64(i) * 10000 + 5000);   // i,50 zł
        st.bindText(5, QStringLiteral("2026-%1-%2").arg(1 + (i % 12), 2, 10, QLatin1Char('0'))
                           .arg(1 + (i % 28), 2, 10, QLatin1Char('0')));
        if (i % 5 == 0)
            st.bindText(6, QStringLiteral("uwaga %1").arg(i));
        else
            st.bindNull(6);
        st.exec();
    }
    t.commit();
}

class karTEST : public forms_common::KarOkno {
public:
    static constexpr const char *kCaption = "Dokumenty testowe";

    explicit karTEST(Rodzaj rodzaj = Rodzaj::Kartoteka, const QString &name = QStringLiteral("karTEST"),
                     bool suma = true, QWidget *parent = nullptr)
        : KarOkno(name, QString::fromUtf8(kCaption), rodzaj, parent), zSuma(suma)
    {
        // Band 1: the quick filter.
        auto *filtr = new QWidget;
        auto *fl = new QHBoxLayout(filtr);
        fl->setContentsMargins(0, 0, 0, 0);
        fl->addWidget(new QLabel(QStringLiteral("Nazwa:")));
        txtNazwa = new QLineEdit;
        txtNazwa->setObjectName(QStringLiteral("txtNazwa"));
        fl->addWidget(txtNazwa);
        pasek()->addBand(filtr, 0);
        connect(txtNazwa, &QLineEdit::returnPressed, this, [this] { KarRefresh(true); });
        // Band 2: the record commands (a picker: the hand-over).
        auto *przyciski = new QWidget;
        auto *pl = new QHBoxLayout(przyciski);
        pl->setContentsMargins(0, 0, 0, 0);
        if (rodzaj == Rodzaj::Wybor) {
            auto *wpisz = new QPushButton(QStringLiteral("&Wpisz"));
            wpisz->setObjectName(QStringLiteral("cmdWpisz"));
            connect(wpisz, &QPushButton::clicked, this, [this] { cmdWpisz_Click(); });
            pl->addWidget(wpisz);
        } else {
            for (auto [przycisk, text] : {std::pair{"cmdNowy", "&Nowy"}, {"cmdPopraw", "&Popraw"}, {"cmdUsun", "&Usuń"}}) {
                auto *b = new QPushButton(QString::fromUtf8(text));
                b->setObjectName(QString::fromLatin1(przycisk));
                pl->addWidget(b);
            }
        }
        pasek()->addBand(przyciski, rodzaj == Rodzaj::Wybor ? 1 : 0);
        if (rodzaj == Rodzaj::Wybor)
            resize(640, 420);
        KarLoad();
    }

    QString RegSection() const override { return QStringLiteral("Dokumenty testowe"); }

    forms::grid::ListQuery ListaZapytanie() const override
    {
        using forms::grid::ColumnFormat;
        forms::grid::ListQuery q;
        q.fields = {
            {QStringLiteral("fx.id"), QStringLiteral("Id"), ColumnFormat::Number, true},
            {QStringLiteral("fx.numer"), QStringLiteral("Numer"), ColumnFormat::Text, false, 1000},
            {QStringLiteral("fx.nazwa"), QStringLiteral("Nazwa"), ColumnFormat::Text, false, 2400},
            {QStringLiteral("fx.kwota"), QStringLiteral("Kwota"), ColumnFormat::Money, false, 1400},
            {QStringLiteral("fx.data"), QStringLiteral("Data"), ColumnFormat::Date, false, 1200},
            {QStringLiteral("fx.uwagi"), QStringLiteral("Uwagi"), ColumnFormat::Text, false, 2000},
        };
        q.from = QStringLiteral("fx");
        q.rowId = QStringLiteral("fx.id");
        q.standardOrder = QStringLiteral("fx.data DESC, fx.id DESC ");
        q.standardColumn = 4;
        q.conditions = {{QStringLiteral("fx.id > ?"), {0}}};
        if (txtNazwa && !txtNazwa->text().isEmpty())
            q.conditions.push_back({QStringLiteral("fx.nazwa LIKE ?"), {QLatin1Char('*') + txtNazwa->text() + QLatin1Char('*')}});
        return q;
    }

    std::vector<QString> SumaKolumny() const override
    {
        if (!zSuma)
            return {};
        return {{}, QStringLiteral("count(*)"), {}, QStringLiteral("sum(fx.kwota)")};
    }
    bool NowyDostepny() const override { return rodzaj() == Rodzaj::Kartoteka; }
    QString OpisSzybkichFiltrow() const override
    {
        return txtNazwa && !txtNazwa->text().isEmpty() ? QStringLiteral("Nazwa = ") + txtNazwa->text() + QStringLiteral("; ")
                                                       : QString();
    }

    void cmdPopraw_Click() override { ++poprawiono; }
    void cmdWpisz_Click() override
    {
        wpisano << biezacyId();
        WyborPrzekazany();
    }

    QLineEdit *txtNazwa = nullptr;
    int poprawiono = 0;
    QList<qint64> wpisano;
    bool zSuma = true;   // false: a list without a sum row
};

} // namespace fixture
