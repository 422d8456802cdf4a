#pragma once

#include "dictionaries/slownikokno.h"

class QLineEdit;
namespace platform::controls { class WolNumber; }

namespace dictionaries {

// Accounting periods (dboko): the month and year the user types are the
// key; a new entry proposes the period after the latest one.
class sloDBOKO : public SlownikOkno {
    Q_OBJECT
public:
    explicit sloDBOKO(QWidget *parent = nullptr);

    platform::controls::WolNumber *txtMiesiac = nullptr;
    platform::controls::WolNumber *txtRok = nullptr;
    QLineEdit *txtNazwa = nullptr;

protected:
    QString zrodloListy() const override;
    void pokazWiersz(const platform::db::RecordSet &rs) override;
    core::Record rekord() const override;
    QVariantList kluczZListy(const QVariant &kluczListy) const override;
    QVariant kluczListyDla(const QVariantList &klucz) const override;
    QVariantList kluczNowegoWpisu() const override;
    void poNowymWpisie() override;
    QString opisWiersza() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace dictionaries
