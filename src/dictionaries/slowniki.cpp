#include "dictionaries/slowniki.h"

#include "dictionaries/sloDBOKO.h"
#include "dictionaries/sloSWDNI.h"
#include "dictionaries/sloSWFPL.h"
#include "dictionaries/sloSWGKO.h"
#include "dictionaries/sloSWOPB.h"
#include "dictionaries/sloSWOPK.h"
#include "dictionaries/sloSWRCH.h"
#include "dictionaries/sloSWUSK.h"
#include "dictionaries/sloSWWKS.h"

namespace dictionaries {

QStringList SlownikNazwy()
{
    return {QStringLiteral("sloSWGKO"), QStringLiteral("sloDBOKO"), QStringLiteral("sloSWRCH"),
            QStringLiteral("sloSWOPK"), QStringLiteral("sloSWOPB"), QStringLiteral("sloSWUSK"),
            QStringLiteral("sloSWDNI"), QStringLiteral("sloSWFPL"), QStringLiteral("sloSWWKS")};
}

SlownikOkno *SlownikUtworz(const QString &nazwa, QWidget *parent)
{
    if (nazwa == QLatin1String("sloSWGKO"))
        return new sloSWGKO(parent);
    if (nazwa == QLatin1String("sloDBOKO"))
        return new sloDBOKO(parent);
    if (nazwa == QLatin1String("sloSWRCH"))
        return new sloSWRCH(parent);
    if (nazwa == QLatin1String("sloSWOPK"))
        return new sloSWOPK(parent);
    if (nazwa == QLatin1String("sloSWOPB"))
        return new sloSWOPB(parent);
    if (nazwa == QLatin1String("sloSWUSK"))
        return new sloSWUSK(parent);
    if (nazwa == QLatin1String("sloSWDNI"))
        return new sloSWDNI(parent);
    if (nazwa == QLatin1String("sloSWFPL"))
        return new sloSWFPL(parent);
    if (nazwa == QLatin1String("sloSWWKS"))
        return new sloSWWKS(parent);
    return nullptr;
}

} // namespace dictionaries
