/*
 * Turns dictionary names into windows and opens them in two ways, both asking for the user's right
 * first. The main window's way reuses a loaded window or creates a modeless one. The modal way
 * hands SlownikShow a factory that creates the window on demand, and the Insert key of a combo
 * leads there. Only the accounting markers take a program code.
 */
#include "dictionaries/slowniki.h"

#include "dictionaries/sloDBOKO.h"
#include "dictionaries/slownikokno.h"
#include "dictionaries/sloSWDNI.h"
#include "dictionaries/sloSWFPL.h"
#include "dictionaries/sloSWGKO.h"
#include "dictionaries/sloSWOPB.h"
#include "dictionaries/sloSWOPK.h"
#include "dictionaries/sloSWRCH.h"
#include "dictionaries/sloSWUSK.h"
#include "dictionaries/sloSWWKS.h"

#include "core/kontekst.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "forms_common/windows/comboservices.h"
#include "forms_common/windows/windowregistry.h"
#include "platform/controls/wolcombo.h"

#include <QPointer>

namespace dictionaries {


QStringList SlownikNazwy()
{
    return {QStringLiteral("sloSWGKO"), QStringLiteral("sloDBOKO"), QStringLiteral("sloSWRCH"),
            QStringLiteral("sloSWOPK"), QStringLiteral("sloSWOPB"), QStringLiteral("sloSWUSK"),
            QStringLiteral("sloSWDNI"), QStringLiteral("sloSWFPL"), QStringLiteral("sloSWWKS")};
}

// Exact, case-sensitive comparison. A new dictionary needs a branch here and an entry in
// SlownikNazwy, as neither is derived from the other.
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

SlownikOkno *SlownikZaladowany(const QString &nazwa)
{
    auto *w = qobject_cast<SlownikOkno *>(forms_common::FormFind(nazwa));
    // A closed window exists until Qt carries out its deferred deletion; it must not be handed out
    // and shown again in that gap.
    return w && !w->zamkniete() ? w : nullptr;
}

QString SlownikTytulWyroznikow(const QString &kod)
{
    if (kod == QLatin1String("QX"))
        return QStringLiteral("Wyróżniki księgowe dokumentów kasowych");
    if (kod == QLatin1String("BA"))
        return QStringLiteral("Wyróżniki księgowe dokumentów bankowych");
    return QStringLiteral("Wyróżniki księgowe");
}

namespace {

// The dictionary's right, asked on every path that opens it; a refusal is
// told to the user.
bool dostepny(const QString &nazwa)
{
    // The right is kept under the name without its "slo" prefix: "sloSWGKO" is asked as "SWGKO".
    if (core::UserSlownikDostepny(nazwa.mid(3)))
        return true;
    core::KontekstOkien().rozmowa().komunikat(core::MessageBox::Information, core::ProgramTytul(),
                                               core::OdmowaSlownika());
    return false;
}

} // namespace

SlownikOkno *SlownikOtworz(const QString &nazwa, QWidget *glowne, const QString &kod, const QString &tytul)
{
    if (!dostepny(nazwa))
        return nullptr;
    SlownikOkno *w = SlownikZaladowany(nazwa);
    if (!w)
        w = SlownikUtworz(nazwa, glowne);
    if (!w)
        return nullptr;
    // This applies to a reused window too, which then reloads and loses its pending edits. An
    // empty `kod` leaves the window on the program it has.
    if (auto *m = qobject_cast<sloSWWKS *>(w); m && !kod.isEmpty())
        m->UstawProgram(kod, tytul.isEmpty() ? SlownikTytulWyroznikow(kod) : tytul);
    w->showNormal();
    w->raise();
    w->activateWindow();
    return w;
}

bool SlownikPokazModalnie(const QString &nazwa, QWidget *wlasciciel, const QString &kod)
{
    if (!dostepny(nazwa))
        return false;
    bool pokazane = false;
    QPointer<QWidget> okno;
    forms_common::SlownikShow(okno, nazwa, wlasciciel, [&]() -> QWidget * {
        SlownikOkno *w = SlownikUtworz(nazwa, wlasciciel);
        if (auto *m = qobject_cast<sloSWWKS *>(w))
            m->UstawProgram(kod, QStringLiteral("Wyróżniki księgowe"));
        // Set before the window is shown, because Qt does not apply a modality change to a visible
        // window.
        if (w)
            w->setWindowModality(Qt::WindowModal);
        // Stays false when the factory is not run or the name is unknown, so the result tells
        // whether a window was made.
        pokazane = w != nullptr;
        return w;
    });
    return pokazane;
}

void SlownikPodInsert(platform::controls::WolCombo *combo, const QString &nazwa, const QString &kod)
{
    // The combo is also the context object, so the connection ends with it. Name and code are
    // captured by value because the lambda outlives this call, and the owner window is looked up
    // at each key press. A second call for the same combo would add a second connection.
    QObject::connect(combo, &platform::controls::WolCombo::insertPressed, combo,
                     [combo, nazwa, kod] { SlownikPokazModalnie(nazwa, combo->window(), kod); });
}

} // namespace dictionaries
