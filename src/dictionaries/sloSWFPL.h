#pragma once

#include "dictionaries/slownikokno.h"

class QCheckBox;
class QLineEdit;

namespace dictionaries {

// Payment methods (swfpl): a name and two flags the other programs of the
// suite act on.
class sloSWFPL : public SlownikOkno {
    Q_OBJECT
public:
    explicit sloSWFPL(QWidget *parent = nullptr);

    QLineEdit *txtIndfpl = nullptr;
    QLineEdit *txtNazwa = nullptr;
    QCheckBox *cbAutoRozlicz = nullptr;
    QCheckBox *cbBezTerminu = nullptr;

protected:
    QString zrodloListy() const override;
    void pokazWiersz(const platform::db::RecordSet &rs) override;
    core::Record rekord() const override;
};

} // namespace dictionaries
