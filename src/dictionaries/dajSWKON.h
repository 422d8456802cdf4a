#pragma once

// dajSWKON, "Wpisz kontrahenta": the contractor picker. A window of its own
// over its caller, in which the user chooses a contractor for another
// window (the cash document, statement line and transfer editors, a report
// parameter). The caller opens it with Pokaz(); the choice goes to the
// caller's WpiszSWKON. After a choice the picker is only hidden: the next
// caller finds it with its quick filters, order, saved filter and current
// row as they were. Closing it ("Z&amknij", Esc, the close box) unloads it.

#include "dictionaries/kontrahenciokno.h"

namespace dictionaries {

inline const QString kTytulWyboruKontrahenta = QStringLiteral("Wpisz kontrahenta");

class dajSWKON : public KontrahenciOkno, public forms_common::WndKarSetRow, public forms_common::WndKarSetGrupa {
    Q_OBJECT
public:
    explicit dajSWKON(QWidget *parent = nullptr);

    // The callers' way in: the loaded picker (or a new one) with everything
    // it holds, its choice going to `caller`; a group preset when `grupa` is
    // above 0 and the row of contractor `klucz` made current when above 0;
    // then shown modeless over the caller in the normal window state.
    static dajSWKON *Pokaz(QWidget *caller, qint32 grupa = 0, qint32 klucz = 0);
    // The loaded picker, or nullptr.
    static dajSWKON *Zaladowany();

    // The caller that receives the choice (oknoParent).
    QWidget *oknoParent() const { return Wywolujacy(); }
    void setOknoParent(QWidget *caller) { setWywolujacy(caller); }

    // The row of this key becomes current (the list is not rebuilt); a key
    // the list does not hold, or 0 and below, changes nothing.
    void KarSetRow(qint32 key) override;
    // The group filter (0 and below: nothing); choosing it rebuilds the list
    // without the saved filter.
    void KarSetGrupa(qint32 group) override;
    void BaseChange() override;

    QPushButton *cmdWpisz = nullptr;

protected:
    QWidget *WlascicielEdytora() override { return this; }
    // "&Wpisz", a double click, Enter in the grid, Ctrl+Enter: hands the
    // current contractor to the caller and hides the picker.
    void cmdWpisz_Click() override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Placed against the main window: near its right edge.
    void umiesc();
};

} // namespace dictionaries
