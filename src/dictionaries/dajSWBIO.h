#pragma once

// The person picker: the one list of persons. A window that needs a person
// opens it (Otworz), and the picker hands the chosen swbio row to that
// window's WpiszSWBIO. In between the user narrows the list with the quick
// filters (group, NIP, name, town) or a saved filter of its own section,
// sorts it, and creates or changes persons in the person editor, which the
// picker keeps between uses and which reports each save back here.
//
// After a hand-over the picker hides and stays loaded, keeping its filters,
// sort and row for the caller's next opening; Zamknij, Esc or the close box
// unload it together with its editor.

#include "forms_common/list/karokno.h"
#include "forms_common/windows/windowmembers.h"

#include <QPointer>

class QLineEdit;
class QPushButton;

namespace platform::controls { class WolCombo; }

namespace dictionaries {

class dokSWBIO;
struct PracownicyFiltry;

class dajSWBIO : public forms_common::KarOkno, public forms_common::WndKarSetRow {
    Q_OBJECT
public:
    explicit dajSWBIO(QWidget *parent = nullptr);
    ~dajSWBIO() override;

    // What a caller does: the loaded picker (or a new one owned by
    // `wywolujacy`) answers `wywolujacy`, moves to the person `indbio`
    // (nothing for 0 or less) and is shown in the normal window state.
    static dajSWBIO *Otworz(QWidget *wywolujacy, qint32 indbio = 0);
    // The loaded picker, or nullptr.
    static dajSWBIO *zaladowany();

    // ---- Members ------------------------------------------------------
    // oknoParent: the window that receives the choice.
    QWidget *oknoParent() const { return Wywolujacy(); }
    void setOknoParent(QWidget *w) { setWywolujacy(w); }
    QString RegSection() const override;
    void KarSetRow(qint32 key) override;
    void cmdNowy_Click() override;
    void cmdPopraw_Click() override;
    void BaseChange() override;
    // Buttons of the window.
    void cmdWybierz_Click();
    void cmdWpisz_Click() override;

    // The editor the picker keeps, or nullptr.
    dokSWBIO *edytor() const { return m_edytor; }
    // The quick filters as they stand.
    PracownicyFiltry filtry() const;

    // ---- Controls -----------------------------------------------------
    platform::controls::WolCombo *cmbGrupa = nullptr;
    QLineEdit *txtNIP = nullptr;
    QLineEdit *txtNazwa = nullptr;
    QLineEdit *txtMiejscowosc = nullptr;
    QPushButton *cmdWybierz = nullptr;
    QPushButton *cmdNowy = nullptr;
    QPushButton *cmdPopraw = nullptr;
    QPushButton *cmdWpisz = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    forms::grid::ListQuery ListaZapytanie() const override;
    bool NowyDostepny() const override;
    QString PorzadekPoResecie() const override;
    QString RozmiarCzcionki() const override;
    void closeEvent(QCloseEvent *event) override;

private:
    void zaladuj();
    void umiesc();
    void sledzWiersz();

    QPointer<dokSWBIO> m_edytor;
    QMetaObject::Connection m_wiersz;
};

} // namespace dictionaries
