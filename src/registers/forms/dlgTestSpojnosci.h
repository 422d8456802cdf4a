#pragma once

// The consistency test of the current cash register: three checks to
// choose, the findings in plain text, and the repair of what the last test
// found. The window is modeless; a repair acts only on the register that
// was tested, and "&Napraw" goes off as soon as the current cash register
// changes.

#include "forms_common/windows/windowmembers.h"
#include "registers/spojnosc.h"

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace core { class Rozmowa; }

namespace registers {

class dlgTestSpojnosci : public QDialog, public forms_common::WndRejestrChange, public forms_common::WndBaseChange {
    Q_OBJECT

public:
    explicit dlgTestSpojnosci(platform::db::Database &db, QWidget *parent = nullptr);

    QCheckBox *cbsaldakasy = nullptr;
    QCheckBox *cbsaldaraportow = nullptr;
    QCheckBox *cbraporty = nullptr;
    QPlainTextEdit *txtOpis = nullptr;
    QProgressBar *pBar = nullptr;
    QPushButton *cmdSprawdz = nullptr;
    QPushButton *cmdNapraw = nullptr;
    QPushButton *cmdZamknij = nullptr;

    const SpojnoscWynik &ostatniTest() const { return m_test; }

    void cmdSprawdz_Click();
    void cmdNapraw_Click();

    // The current cash register changed: the findings no longer belong to it.
    void RejestrChange() override;
    void BaseChange() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void TestPokaz();
    SpojnoscOpcje opcje() const;
    bool testAktualny() const;
    core::Rozmowa &ask();

    platform::db::Database &m_db;
    SpojnoscWynik m_test;
    QString m_baza;          // the database file the test read
};

} // namespace registers
