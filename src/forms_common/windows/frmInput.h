#pragma once

// The one-line input box: a prompt, a text box, "OK" (Enter) and "Anuluj"
// (Escape). Ok tells how it was left; the close box counts as "Anuluj".

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace forms_common {

class frmInput : public QDialog {
    Q_OBJECT
public:
    explicit frmInput(QWidget *parent = nullptr);

    QLabel *labOpis;
    QLineEdit *txtInput;
    QPushButton *cmdOk;
    QPushButton *cmdAnuluj;
    bool Ok = false;

    void cmdOk_Click();
    void cmdAnuluj_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace forms_common
