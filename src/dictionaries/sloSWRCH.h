#pragma once

#include "dictionaries/slownikokno.h"

class QLineEdit;

namespace dictionaries {

// The company's own bank accounts (swrch): name, bank and account number.
class sloSWRCH : public SlownikOkno {
    Q_OBJECT
public:
    explicit sloSWRCH(QWidget *parent = nullptr);

    QLineEdit *txtIndrch = nullptr;
    QLineEdit *txtNazwa = nullptr;
    QLineEdit *txtBank = nullptr;
    QLineEdit *txtRachunek = nullptr;

protected:
    QString zrodloListy() const override;
    void pokazWiersz(const platform::db::RecordSet &rs) override;
    core::Record rekord() const override;
    bool zapisPotwierdzony() override;
};

// The question on an own account number that is not a Polish account number
// with right check digits (it is printed on every transfer as the payer's).
QString PytanieRachunekWlasny(const QString &numer);

} // namespace dictionaries
