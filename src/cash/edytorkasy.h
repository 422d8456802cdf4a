#pragma once

// What the cash document editor reads before the cashier types: the
// register's start values, the cash available after its last document, and
// the title hints. The editor (cash/forms/dokKADOK) only shows them.

#include "platform/values/money.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace platform::db { class Database; }

namespace cash {

struct StartDokumentu {
    QString rodzaj;           // swrka.StartDok: "KP", "KW" or "" for none
    QVariant operacja;        // swrka.StartOper; Null for none
    int dotLinie = 0;         // swrka.StartDotLinie: how many title hints (Null: 0)
    // The register holds no document: the cashier types its opening cash
    // and the first number.
    bool pierwszy = false;
    platform::Money saldo;    // the closing balance of the register's last document
};

// The start values of a new document of register `indrka`. The last
// document is the register's last in the document order, whatever the new
// one's date. Throws DbError when they cannot be read: the editor then
// refuses new documents (it never takes a failed read for an empty register).
StartDokumentu DokumentStart(platform::db::Database &db, qint32 indrka);

// The register's most frequent titles of documents of kind `rodzaj`, most
// frequent first, `linie` of them and those tied with the last one; none
// when `linie` is 0 or less. Empty titles are left out.
QStringList TytulyCzeste(platform::db::Database &db, qint32 indrka, const QString &rodzaj, int linie);

// The cash after the document: the cash before plus a receipt or minus a
// payout, an empty amount counting as 0.
platform::Money StanPoOperacji(const QString &rodzaj, std::optional<platform::Money> przed,
                               std::optional<platform::Money> kwota);
// The change to give back: the handed-over amount less the amount; empty
// when either is empty.
std::optional<platform::Money> Reszta(std::optional<platform::Money> otrzymano,
                                      std::optional<platform::Money> kwota);

} // namespace cash
