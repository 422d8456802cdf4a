#pragma once

// PolaSzkicu: which control of an editor shows which member of its draft
// and which column of the row it loads, said once per field. The editor
// builds the table with its controls; its load puts the stored row into the
// controls through it, and its draft is gathered from the controls through
// it, so a field cannot be loaded one way and saved another, or forgotten
// on one of the two ways.
//
//   PolaSzkicu<PracownikDraft> pola;
//   pola.pole(txtNIP, &PracownikDraft::nip, "NIP");
//   pola.pole(cmbGrupa, &PracownikDraft::indgzb, "Indgzb");
//   ...
//   pola.wczytaj(db, "swbio", rs);     // row -> controls
//   PracownikDraft d;
//   pola.zbierz(d);                    // controls -> draft
//
// A control and its member go together by their types:
//   - a text box (QLineEdit, WolMultiText, WolClick) or an editable combo's
//     text, and a QString member: the column as text (Null: "");
//   - a WolCombo's value or a WolDate's date, and a QVariant member: the
//     column's value (Null: none chosen, no date);
//   - a WolCombo's value and an int member: the column's number, where none
//     chosen and Null both count as 0;
//   - a QCheckBox and a bool member: the column's number other than 0.
// Keys, versions and what is not a control's value stay the editor's own.

#include "forms_common/formservices.h"
#include "forms_common/polaformularza.h"
#include "platform/controls/wolcombo.h"
#include "platform/db/database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QString>
#include <QVariant>
#include <functional>
#include <type_traits>
#include <vector>

namespace forms_common {

template <class Draft>
class PolaSzkicu {
public:
    template <class Kontrolka, class Wartosc>
    void pole(Kontrolka *kontrolka, Wartosc Draft::*cel, const char *kolumna)
    {
        Pole p;
        p.kolumna = QString::fromLatin1(kolumna);
        if constexpr (std::is_same_v<Wartosc, QString>) {
            p.wczytaj = [kontrolka](const Wiersz &w) {
                const QString t = tekstPola(RstToText(w.db, w.tabela, w.rs, w.kolumna));
                if constexpr (std::is_base_of_v<QComboBox, Kontrolka>)
                    kontrolka->setEditText(t);
                else
                    kontrolka->setText(t);
            };
            p.zbierz = [kontrolka, cel](Draft &d) {
                if constexpr (std::is_base_of_v<QComboBox, Kontrolka>)
                    d.*cel = kontrolka->currentText();
                else
                    d.*cel = kontrolka->text();
            };
        } else if constexpr (std::is_same_v<Wartosc, QVariant>) {
            p.wczytaj = [kontrolka](const Wiersz &w) { kontrolka->setValue(w.rs.value(w.kolumna)); };
            p.zbierz = [kontrolka, cel](Draft &d) { d.*cel = kontrolka->value(); };
        } else if constexpr (std::is_same_v<Wartosc, int>) {
            static_assert(std::is_base_of_v<platform::controls::WolCombo, Kontrolka>);
            p.wczytaj = [kontrolka](const Wiersz &w) { kontrolka->setValue(w.rs.integer(w.kolumna)); };
            p.zbierz = [kontrolka, cel](Draft &d) {
                const QVariant v = kontrolka->value();
                d.*cel = v.isNull() ? 0 : v.toInt();
            };
        } else {
            static_assert(std::is_same_v<Wartosc, bool> && std::is_base_of_v<QCheckBox, Kontrolka>);
            p.wczytaj = [kontrolka](const Wiersz &w) { kontrolka->setChecked(w.rs.integer(w.kolumna) != 0); };
            p.zbierz = [kontrolka, cel](Draft &d) { d.*cel = kontrolka->isChecked(); };
        }
        m_pola.push_back(std::move(p));
    }

    // The current row of `rs` (of `tabela` in `db`) into the controls, in
    // the order the fields were given.
    void wczytaj(platform::db::Database &db, const QString &tabela, const platform::db::RecordSet &rs) const
    {
        for (const Pole &p : m_pola)
            p.wczytaj(Wiersz{db, tabela, rs, p.kolumna});
    }

    // The controls into the members of `szkic`.
    void zbierz(Draft &szkic) const
    {
        for (const Pole &p : m_pola)
            p.zbierz(szkic);
    }

private:
    struct Wiersz {
        platform::db::Database &db;
        const QString &tabela;
        const platform::db::RecordSet &rs;
        const QString &kolumna;
    };
    struct Pole {
        QString kolumna;
        std::function<void(const Wiersz &)> wczytaj;
        std::function<void(Draft &)> zbierz;
    };
    std::vector<Pole> m_pola;
};

} // namespace forms_common
