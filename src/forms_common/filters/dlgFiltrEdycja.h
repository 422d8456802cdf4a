#pragma once

#include "forms_common/query/filtry.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
namespace platform::controls { class WolCombo; }
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace forms_common {

class FiltrCel;

// "Definicja filtra": the name and the ordered conditions of one saved filter
// of a target window. The chooser loads it, calls Odczyt, shows it modally
// and reads txtNazwa after it has hidden itself.
//
// Two change marks are the enabled states of two buttons: "&Zapisz" in the
// condition frame (the controls hold an edit not yet in the condition list)
// and "OK" (the filter differs from what is stored). Only the user's edits
// set them; showing a condition does not.
class dlgFiltrEdycja : public QDialog {
    Q_OBJECT
public:
    explicit dlgFiltrEdycja(QWidget *parent = nullptr);

    // opcja "Nowy" starts a new filter; any other text loads nazwa_filtra of
    // the target's section.
    void Odczyt(const QString &opcja, QWidget *okno_kar, const QString &nazwa_filtra);

    const QList<WarunekFiltra> &warunki() const { return m_warunki; }

    QLineEdit *txtNazwa;
    QListWidget *lstWarunek;
    QGroupBox *fraWlas;
    platform::controls::WolCombo *cmbOperlog;
    platform::controls::WolCombo *cmbKolumna;
    platform::controls::WolCombo *cmbOperpor;
    QLineEdit *txtWartosc;
    QLineEdit *numWartosc;
    QLineEdit *datWartosc;
    platform::controls::WolCombo *cmbWartosc;
    QPushButton *cmdNowy;
    QPushButton *cmdUsun;
    QPushButton *cmdDodaj;
    QPushButton *cmdZapisz;
    QPushButton *cmdAnuluj;

public slots:
    void reject() override;          // "Anuluj" and Esc: asks about unsaved changes

protected:
    void closeEvent(QCloseEvent *event) override;   // the close box discards without asking

private:
    FiltrCel *cel() const;
    RodzajPola rodzajKolumny(int c) const;
    int wybranaKolumna() const;
    QString wybranyOperator() const;
    int wybranyWarunek() const;
    QWidget *widocznyEdytor() const;

    void WarunekEnable(bool enabled);
    void WarunkiPokaz(int select);
    void WarunekPokaz(int index);
    void KolumnaUstaw(const WarunekFiltra &w);
    void UstawOperator(int c);
    void WartoscEnable();
    void WartoscPokaz(int c);
    bool WarunekZapisz();
    void WarunekNowy();
    void WarunekUsun();
    bool FiltrZapisz();

    void kolumnaWybrana();
    void operatorWybrany();
    void wartoscZmieniona();
    void zaznaczWarunek(bool on) ;
    void zaznaczFiltr(bool on);
    void komunikatWarunku(const QString &text, QWidget *focus = nullptr);

    QPointer<QWidget> m_okno;
    QString m_nazwaWczytana;
    QList<WarunekFiltra> m_warunki;
    QList<KolumnaFiltra> m_kolumny;
    QStringList m_pola;           // column expressions, in grid order
    bool m_pokazywanie = false;   // filling the controls, not the user's edit
};

} // namespace forms_common
