#pragma once

#include "dictionaries/slownikokno.h"

class QLineEdit;

namespace dictionaries {

// Payment terms (swdni): the number of days, typed by the user, is the key.
class sloSWDNI : public SlownikOkno {
    Q_OBJECT
public:
    explicit sloSWDNI(QWidget *parent = nullptr);

    QLineEdit *txtInddni = nullptr;
    QLineEdit *txtNazwa = nullptr;

protected:
    QString zrodloListy() const override;
    void pokazWiersz(const platform::db::RecordSet &rs) override;
    core::Record rekord() const override;
    QVariantList kluczNowegoWpisu() const override;
};

} // namespace dictionaries
