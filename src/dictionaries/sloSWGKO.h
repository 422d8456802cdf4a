#pragma once

#include "dictionaries/slownikokno.h"

class QLineEdit;

namespace dictionaries {

// Contractor groups (swgko): a counter key and a name.
class sloSWGKO : public SlownikOkno {
    Q_OBJECT
public:
    explicit sloSWGKO(QWidget *parent = nullptr);

    QLineEdit *txtIndgko = nullptr;
    QLineEdit *txtNazwa = nullptr;

protected:
    QString zrodloListy() const override;
    void pokazWiersz(const platform::db::RecordSet &rs) override;
    core::Record rekord() const override;
};

} // namespace dictionaries
