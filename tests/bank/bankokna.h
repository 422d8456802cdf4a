#pragma once

// What the tests of the bank windows share: the bank fixture (Bank of
// banktest.h) with its register current in the program context, the
// period March 2016 current, and a window context over the fixture's
// database whose questions and messages the fixture's conversation answers.

#include "banktest.h"
#include "core/kontekst.h"
#include "core/programcontext.h"
#include "forms_common/windows/windowregistry.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPointer>
#include <QWidget>

// Deletes every window still loaded (an owned window goes with its owner).
inline void zamknijOkna()
{
    QList<QPointer<QWidget>> okna;
    for (QWidget *w : forms_common::LoadedForms())
        okna << w;
    for (const QPointer<QWidget> &w : okna)
        delete w.data();
}

struct BankOkna : Bank {
    core::KontekstStaly kontekst{&core::BazaDb, false, &rozmowa};
    core::KontekstZakres zakres{kontekst};

    explicit BankOkna(const QString &szablon = QStringLiteral("Numer"), bool miesieczna = false,
                      bool automatyczna = true, bool edycja = false, const QString &poziom = QStringLiteral("E+W"))
        : Bank(szablon, miesieczna, automatyczna, edycja, poziom)
    {
        db().execute(QStringLiteral("UPDATE swrba SET waluta = 'PLN'"));
        core::RejestrBankDefaults();
        biezacy(rejestr.id, automatyczna, edycja);
        zalogowany.okres(3, 2016);
    }
    ~BankOkna()
    {
        zamknijOkna();
    }
    void biezacy(qint32 id, bool automatyczna = true, bool edycja = false, const QString &rodzaj = QStringLiteral("D"))
    {
        core::RejestrBankId = id;
        core::RejestrBankNazwa = QStringLiteral("Bank");
        core::RejestrBankRodzaj = rodzaj;
        core::RejestrBankWaluta = QStringLiteral("PLN");
        core::RejestrBankNumAuto = automatyczna;
        core::RejestrBankNumEdycja = edycja;
    }
};

// Saves a picture of `w` as <PELIKOR_SHOTS>/<name>.png when that is set.
inline void zdjecie(QWidget *w, const QString &name, QSize size = {})
{
    const QString dir = qEnvironmentVariable("PELIKOR_SHOTS");
    if (dir.isEmpty())
        return;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    if (size.isValid())
        w->resize(size);
    QApplication::processEvents();
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
