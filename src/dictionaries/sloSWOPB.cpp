/*
 * Describes the bank operations window for sloOperacje, which does all the work.
 */
#include "dictionaries/sloSWOPB.h"

namespace dictionaries {

namespace {

OpisOperacji opis()
{
    // The values are matched to the fields of OpisOperacji by position, so a field added or moved
    // there has to be followed here.
    return {QStringLiteral("sloSWOPB"),
            QStringLiteral("SWOPB"),
            QStringLiteral("Operacje bankowe"),
            QStringLiteral("swopb"),
            QStringLiteral("Indopb"),
            QStringLiteral("Nazwa operacji bankowej"),
            QStringLiteral("Rodzaj"),
            {{QStringLiteral("Przychód (Ma)"), QStringLiteral("P")}, {QStringLiteral("Rozchód (Wn)"), QStringLiteral("R")}},
            1710,
            QStringLiteral("BA")};
}

} // namespace

sloSWOPB::sloSWOPB(QWidget *parent)
    : sloOperacje(opis(), parent)
{
}

} // namespace dictionaries
