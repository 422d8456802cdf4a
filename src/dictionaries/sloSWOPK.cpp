/*
 * Describes the cash operations window for sloOperacje, which does all the work.
 */
#include "dictionaries/sloSWOPK.h"

namespace dictionaries {

namespace {

OpisOperacji opis()
{
    return {QStringLiteral("sloSWOPK"),
            QStringLiteral("SWOPK"),
            QStringLiteral("Operacje kasowe"),
            QStringLiteral("swopk"),
            QStringLiteral("Indopk"),
            QStringLiteral("Nazwa operacji kasowej"),
            QStringLiteral("Przypisana do dokumentu"),
            {{QStringLiteral("KP - Kasa przyjmie"), QStringLiteral("KP")}, {QStringLiteral("KW - Kasa wyda"), QStringLiteral("KW")}},
            1860,
            QStringLiteral("QX")};
}

} // namespace

// The description is a temporary that ends with this base call; sloOperacje keeps its own copy for
// later use.
sloSWOPK::sloSWOPK(QWidget *parent)
    : sloOperacje(opis(), parent)
{
}

} // namespace dictionaries
