#pragma once

#include "dictionaries/slownikokno.h"

class QLineEdit;
namespace platform::controls { class WolCombo; }

namespace dictionaries {

// The cash and bank operations: a name, the kind of document or statement
// line the operation serves and a default accounting marker of its program
// code. The two windows differ only in what OpisOperacji names.
struct OpisOperacji {
    QString okno;           // "sloSWOPK"
    QString slownik;        // "SWOPK"
    QString tytul;          // "Operacje kasowe"
    QString tabela;         // "swopk"
    QString kolumnaKlucza;  // "Indopk"
    QString etykietaNazwy;
    QString etykietaRodzaju;
    QList<QPair<QString, QString>> rodzaje;   // shown text, stored value
    int szerokoscRodzaju;   // twips
    QString kodProgramu;    // markers kept under "QX" or "BA"
};

class sloOperacje : public SlownikOkno {
    Q_OBJECT
public:
    sloOperacje(const OpisOperacji &opis, QWidget *parent);

    QLineEdit *txtIndop = nullptr;   // txtIndopk or txtIndopb
    QLineEdit *txtNazwa = nullptr;
    platform::controls::WolCombo *cmbRodzaj = nullptr;
    platform::controls::WolCombo *cmbIndwks = nullptr;

protected:
    QString zrodloListy() const override;
    void przedZaladowaniem() override;
    void pokazWiersz(const platform::db::RecordSet &rs) override;
    core::Record rekord() const override;

private:
    OpisOperacji m_opis;
};

} // namespace dictionaries
