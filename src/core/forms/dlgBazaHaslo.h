#pragma once

#include "core/haslobazy.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {

// The password dialog. Database mode asks for the password of a protected
// database named in the upper box; new-password mode asks for a new password
// twice. The dialog only collects and checks the text: after it closes the
// caller reads Zapisz and txtHaslo.
class dlgBazaHaslo : public QDialog {
    Q_OBJECT
public:
    explicit dlgBazaHaslo(QWidget *parent = nullptr);

    // true: new-password mode; false: database-password mode. Called before
    // showing; the caller may then set the caption and the boxes.
    void NoweHaslo(bool nowe);

    QLabel *labOpis;
    QLineEdit *txtOpis;
    QLabel *labHaslo;
    QLineEdit *txtHaslo;
    QPushButton *cmdOK;
    QPushButton *cmdAnuluj;

    // True only when the dialog closed through OK after its checks.
    bool Zapisz = false;

    // Characters that may be typed into a box (text put there by the
    // program is not cut).
    static constexpr int kDlugosc = 14;
    static constexpr int kDlugoscBazy = 255;

public slots:
    void cmdOK_Click();
    void cmdAnuluj_Click();

protected:
    void reject() override;   // Esc and the close box act as Anuluj

private:
    bool m_nowe = false;
};

// Limits what the user types into `edit` to `length` characters, leaving
// text put there by the program whole.
void LimitWpisywania(QLineEdit *edit, int length);

// Empties a password box and hands its text on, to be wiped as it goes: the
// box keeps no copy of the characters (nor does anything that followed its
// text), so once the result goes nothing of what was typed is left.
HasloJawne PoleHaslaWytrzyj(QLineEdit *edit);

} // namespace core
