// The program context routines and the register and month switches of the
// main window.

#include "main_window/mdiMenu.h"

#include "core/basepar.h"
#include "core/baza.h"
#include "core/bazacheck.h"
#include "core/errorreport.h"
#include "core/forms/combowyk.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "core/uprawnienia.h"
#include "forms_common/context/programcontext.h"
#include "forms_common/formservices.h"
#include "forms_common/windows/windowmembers.h"
#include "forms_common/windows/windowregistry.h"
#include "forms_common/windows/windowservices.h"
#include "platform/controls/wolcombo.h"
#include "platform/db/database.h"
#include "numbering/numbering.h"

#include <QDate>

namespace main_window {

using namespace forms_common;
using platform::controls::WolCombo;
using platform::db::Database;
using platform::db::RecordSet;

namespace {

// A register id from a settings text: an empty or non-numeric text gives 0.
qint32 idFromSetting(const QString &text)
{
    bool ok = false;
    // Blanks around the number are accepted: " 7 " gives 7, while "7a" gives 0.
    const qint32 id = text.trimmed().toInt(&ok);
    return ok ? id : 0;
}

// A register counts only when its row exists, its numbering template is
// not empty and it is not hidden from the user (hidden meanwhile, while the
// combo still held it).
bool registerUsable(Database &db, const QString &table, const QVariant &id)
{
    // Only the success of this read counts; the numbering data itself is dropped. The hidden check
    // runs after it has succeeded, so both conditions must hold.
    registers::NumeracjaRejestru numbering;
    return registers::NumerSzablonOdczyt(db, table, id, numbering)
        && !core::UserRejestrUkryty(table, qint32(id.toLongLong()));
}

qint32 idOf(const RecordSet &rs, const char *column)
{
    return qint32(rs.integer(QString::fromLatin1(column)));
}

// Flag columns are read as integers, and every non-zero value means set, so -1 counts the same as
// 1.
bool yes(const RecordSet &rs, const char *column)
{
    return rs.integer(QString::fromLatin1(column)) != 0;
}

// Sets a combo's value with its click event blocked (no switch runs).
void setQuietly(WolCombo *combo, const std::function<void()> &change)
{
    // The earlier state is remembered instead of simply unblocking at the end, so a call made
    // while the combo is already blocked leaves it blocked.
    const bool was = combo->blockClick();
    combo->setBlockClick(true);
    try {
        change();
    } catch (...) {
        // The block is lifted on failure too, before the exception goes on to the caller;
        // otherwise the user's later choices in this combo would run no switch.
        combo->setBlockClick(was);
        throw;
    }
    combo->setBlockClick(was);
}

// The register remembered in `setting`; when none is remembered, or that
// one is gone or hidden from the user, the first register of the list.
void chooseRegister(WolCombo *combo, const QString &setting)
{
    // A missing setting arrives here as id 0. The fallback below relies on the combo showing a
    // null value when the id it was given is not among its entries, and it is skipped when the
    // list is empty.
    combo->setValue(idFromSetting(core::RegParProgRead(setting)));
    if (combo->value().isNull() && combo->entryCount() > 0)
        combo->setValue(combo->entryValue(0));
}

} // namespace

// Brings the header in line with the database: first the program flags, then the combos, and last
// the register and month values, which are read from what the combos hold. The combos are filled
// with their click events blocked, so no switch runs and the four reads at the end are needed to
// update the core values. Flags, register combos and month each catch their own failure, so a
// fault in one is logged and the later steps still run.
void mdiMenu::ProgramBaseInit()
{
    core::Klepsydra hourglass;
    Database *db = &core::BazaDb;
    setComboDatabase(db);
    try {
        // With a closed database the four flags keep the values they had.
        if (db->isOpen()) {
            core::PrgFaktury = core::BaseHasPrg(*db, QStringLiteral("WJ"));
            core::PrgSprzedaz = core::BaseHasPrg(*db, QStringLiteral("XH"));
            core::PrgZakupy = core::BaseHasPrg(*db, QStringLiteral("QD"));
            core::PrgUmowy = core::BaseHasPrg(*db, QStringLiteral("YQ"));
        }
    } catch (...) {
        core::ErrorLog(QStringLiteral("mdiMenu::ProgramBaseInit"));
    }
    RozrachunkiMenuShow(core::PrgRozrachunki());
    try {
        RejestrComboInit();
    } catch (...) {
        core::ErrorLog(QStringLiteral("mdiMenu::ProgramBaseInit"));
    }
    try {
        setQuietly(cmbOkres, [this] {
            // The list is refilled before a value is set, so the choice is made against the
            // current entries.
            cmbOkres->requery();
            const QString miesiac = core::RegParProgRead(QStringLiteral("Miesiac"));
            const QString rok = core::RegParProgRead(QStringLiteral("Rok"));
            // No month remembered: the current one. A remembered "0.0" is the
            // user's choice of all periods and stays.
            if (miesiac.isEmpty() && rok.isEmpty()) {
                const QDate dzis = QDate::currentDate();
                // The entry is built without a leading zero: March 2024 gives "3.2024".
                cmbOkres->setValue(QString::number(dzis.month()) + QLatin1Char('.') + QString::number(dzis.year()));
            } else {
                // The two settings are joined into the same form: "5" and "2024" give "5.2024".
                cmbOkres->setValue(miesiac + QLatin1Char('.') + rok);
            }
        });
    } catch (...) {
        core::ErrorLog(QStringLiteral("mdiMenu::ProgramBaseInit"));
    }
    OdczytPbkRejestr();
    OdczytBankRejestr();
    OdczytKasaRejestr();
    OkresOdczyt();
}

// Refills the three register combos without running their switches, so the core register values
// stay as they were until the caller reads them, as ProgramBaseInit does afterwards. With
// keepCurrent a selection survives if the refilled list still has it; otherwise the remembered
// register is chosen again.
void mdiMenu::RejestrComboInit(bool keepCurrent)
{
    // Every register combo of the header alike: a combo that cannot be
    // filled (its hidden registers unknown) offers nothing, the others are
    // still filled.
    auto init = [keepCurrent](WolCombo *combo, const QString &setting, const QString &table, const QString &key) {
        try {
            setQuietly(combo, [&] {
                // Taken before the refill, which may change the combo's value.
                const QVariant current = combo->value();
                // Only the registers the user may see (hidden ones left out).
                if (core::BazaDb.isOpen())
                    core::ComboWykFilter(*combo, table, key);
                else
                    combo->requery();
                // The selected register may have been removed or hidden since the last fill, so it
                // is put back only when the new list contains it.
                if (keepCurrent && !current.isNull() && combo->exists(current))
                    combo->setValue(current);
                else
                    chooseRegister(combo, setting);
            });
        } catch (...) {
            core::ErrorLog(QStringLiteral("mdiMenu::RejestrComboInit"));
        }
    };
    init(cmbKasaRejestr, QStringLiteral("Rejestr kasowy"), QStringLiteral("swrka"), QStringLiteral("indrka"));
    init(cmbBankRejestr, QStringLiteral("Rejestr bankowy"), QStringLiteral("swrba"), QStringLiteral("indrba"));
    init(cmbPbkRejestr, QStringLiteral("Rejestr przelewow"), QStringLiteral("swrpb"), QStringLiteral("indrpb"));
}

// Reads all three registers again from the combos without telling any window. Each read handles
// its own exceptions, so a failure in one does not stop the next.
void mdiMenu::RejestrOdczyt()
{
    OdczytKasaRejestr();
    OdczytBankRejestr();
    OdczytPbkRejestr();
}

// Copies the row of the cash register selected in the header into the shared core::RejestrKasa
// values. With no open database, an unusable register or no row, the defaults are set instead, so
// the values of the previous register do not linger.
void mdiMenu::OdczytKasaRejestr()
{
    try {
        const QVariant id = cmbKasaRejestr->value();
        // The order matters: the pointer and the open state are tested before registerUsable
        // queries the database.
        if (!m_db || !m_db->isOpen() || !registerUsable(*m_db, QStringLiteral("swrka"), id)) {
            core::RejestrKasaDefaults();
            return;
        }
        RecordSet rs = m_db->snapshot(QStringLiteral("SELECT * FROM swrka WHERE Indrka = ?"), {id.toLongLong()});
        // The row can disappear between the check above and this query, so an empty result is
        // handled as well.
        if (rs.isEmpty()) {
            core::RejestrKasaDefaults();
            return;
        }
        core::RejestrKasaId = idOf(rs, "indrka");
        core::RejestrKasaWaluta = rs.text(QStringLiteral("waluta"));
        core::RejestrKasaNazwa = rs.text(QStringLiteral("nazwa"));
        core::RejestrKasaNumAuto = yes(rs, "NumAuto");
        core::RejestrKasaNumEdycja = yes(rs, "NumEdycja");
        core::RejestrKasaAutoRaport = yes(rs, "AutoRaport");
        core::RejestrKasaBlokPopraw = yes(rs, "BlokPopraw");
        // The parameter's name contains the register id, so RejestrKasaId must be set first:
        // register 3 reads "Rej3StartKon". A missing parameter or a text that is not a number
        // gives 0.
        core::RejestrKasaStartKon = qint16(core::BaseParRead(*m_db,
                                                        QStringLiteral("Rej") + QString::number(core::RejestrKasaId)
                                                            + QStringLiteral("StartKon"),
                                                        QStringLiteral("0"))
                                         .toInt());
    } catch (...) {
        core::ErrorReport(QStringLiteral("OdczytKasaRejestr"));
    }
}

// Works like the cash register read, but on swrba and with values from the row alone; no database
// parameter is read.
void mdiMenu::OdczytBankRejestr()
{
    try {
        const QVariant id = cmbBankRejestr->value();
        if (!m_db || !m_db->isOpen() || !registerUsable(*m_db, QStringLiteral("swrba"), id)) {
            core::RejestrBankDefaults();
            return;
        }
        RecordSet rs = m_db->snapshot(QStringLiteral("SELECT * FROM swrba WHERE Indrba = ?"), {id.toLongLong()});
        if (rs.isEmpty()) {
            core::RejestrBankDefaults();
            return;
        }
        core::RejestrBankId = idOf(rs, "indrba");
        core::RejestrBankNazwa = rs.text(QStringLiteral("nazwa"));
        core::RejestrBankRodzaj = rs.text(QStringLiteral("rodzaj"));
        core::RejestrBankWaluta = rs.text(QStringLiteral("waluta"));
        core::RejestrBankNumAuto = yes(rs, "NumAuto");
        core::RejestrBankNumEdycja = yes(rs, "NumEdycja");
    } catch (...) {
        core::ErrorReport(QStringLiteral("OdczytBankRejestr"));
    }
}

// The same steps for the transfer register in swrpb, filling the core::RejestrPbk values.
void mdiMenu::OdczytPbkRejestr()
{
    try {
        const QVariant id = cmbPbkRejestr->value();
        if (!m_db || !m_db->isOpen() || !registerUsable(*m_db, QStringLiteral("swrpb"), id)) {
            core::RejestrPbkDefaults();
            return;
        }
        RecordSet rs = m_db->snapshot(QStringLiteral("SELECT * FROM swrpb WHERE Indrpb = ?"), {id.toLongLong()});
        if (rs.isEmpty()) {
            core::RejestrPbkDefaults();
            return;
        }
        core::RejestrPbkId = idOf(rs, "Indrpb");
        core::RejestrPbkNazwa = rs.text(QStringLiteral("nazwa"));
        // The number from Indrch is kept as text, so 12 is stored as "12".
        core::RejestrPbkRachunek = QString::number(rs.integer(QStringLiteral("Indrch")));
        core::RejestrPbkZleNazwa = rs.text(QStringLiteral("ZleNazwa"));
        core::RejestrPbkZleAdres = rs.text(QStringLiteral("ZleAdres"));
        core::RejestrPbkNumAuto = yes(rs, "NumAuto");
        core::RejestrPbkNumEdycja = yes(rs, "NumEdycja");
    } catch (...) {
        core::ErrorReport(QStringLiteral("OdczytPbkRejestr"));
    }
}

void mdiMenu::OkresOdczyt()
{
    try {
        quint8 miesiac = 0;
        qint16 rok = 0;
        // The split goes into local variables first: if it throws, both core values keep the
        // previous period and never mix an old month with a new year.
        OkresSplit(cmbOkres->value(), miesiac, rok);
        core::OkresMiesiac = miesiac;
        core::OkresRok = rok;
    } catch (...) {
        core::ErrorLog(QStringLiteral("mdiMenu::OkresOdczyt"));
    }
}

// Tells the loaded windows that a register was switched. Windows are matched by object name: those
// in `windows` are only told to refresh, while `dialog` is also given the new id. A window that
// lacks the member interface is passed over.
void mdiMenu::rejestrBroadcast(const QStringList &windows, const QString &dialog, qint32 id)
{
    for (QWidget *w : LoadedForms()) {
        const QString name = w->objectName();
        if (name == dialog) {
            // The id is set before RejestrChange, so the dialog's refresh already finds the new
            // number.
            if (auto *n = FormMember<WndNumRejestr>(w))
                n->setNumRejestr(id);
            if (auto *m = FormMember<WndRejestrChange>(w))
                m->RejestrChange();
        } else if (windows.contains(name)) {
            if (auto *m = FormMember<WndRejestrChange>(w))
                m->RejestrChange();
        }
    }
}

// The read comes first because the broadcast passes on RejestrKasaId, which the read sets, or
// resets to its default when the register cannot be used. A new window that depends on the cash
// register must be added to this list to be told of a switch.
void mdiMenu::KasaRejestrChange()
{
    OdczytKasaRejestr();
    rejestrBroadcast({QStringLiteral("karKADOK"), QStringLiteral("karKARAP"), QStringLiteral("dokKADOK"),
                      QStringLiteral("dokKARAP"), QStringLiteral("dlgTestSpojnosci")},
                     QStringLiteral("dlgParRejKasa"), core::RejestrKasaId);
}

// Same order as for the cash register: read, then broadcast the id just read.
void mdiMenu::BankRejestrChange()
{
    OdczytBankRejestr();
    rejestrBroadcast({QStringLiteral("karBADOK"), QStringLiteral("karBAPOZ"), QStringLiteral("dokBADOK"),
                      QStringLiteral("dokBAPOZ")},
                     QStringLiteral("dlgParRejBank"), core::RejestrBankId);
}

void mdiMenu::PbkRejestrChange()
{
    OdczytPbkRejestr();
    rejestrBroadcast({QStringLiteral("karBAPBK"), QStringLiteral("dokBAPBK")}, QStringLiteral("dlgParRejPbk"),
                     core::RejestrPbkId);
}

// Stores the new period and then refreshes the list windows. Unlike the register switches it picks
// windows by their tag, so a new window tagged "kartoteka" takes part without being named here.
void mdiMenu::OkresChange()
{
    OkresOdczyt();
    for (QWidget *w : LoadedForms()) {
        if (FormTag(w) != QLatin1String("kartoteka"))
            continue;
        // Caught for each window, so one that fails to refresh is logged and the remaining ones
        // still get the new month.
        try {
            if (auto *m = FormMember<WndMonthChange>(w))
                m->MonthChange();
        } catch (...) {
            core::ErrorLog(QStringLiteral("mdiMenu::OkresChange"));
        }
    }
}

} // namespace main_window
