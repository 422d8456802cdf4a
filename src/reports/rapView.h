#pragma once

// rapView: the preview of one produced report ("Podgląd wydruku"): its
// pages drawn one at a time by the report engine, with page navigation,
// zoom (per cent, whole page, page width) and printing of what it shows
// (produced again through the print dialog with the pages and copies the
// user chose). Modal over the print dialog.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace platform::report { class Report; }

namespace reports {

class rapPrint;

class rapView : public QDialog {
    Q_OBJECT
public:
    rapView(rapPrint *parent, platform::report::Report &report);

    // Shows the report modal over the print dialog; returns when it closes.
    static void Pokaz(rapPrint *parent, platform::report::Report &report);

    int strona() const { return m_strona; }          // from 0
    int stron() const { return m_stron; }
    // A per-cent zoom (> 0), or 0 for "Page" and -1 for "Width".
    int zoom() const { return m_zoom; }

    // The bar's commands by their tags: "First", "Prev", "Next", "Last",
    // "Page", "Width", "Print", "Eksport".
    void ViewCommand(const QString &tag);
    void idzDo(int strona);
    void ustawZoom(int procent);

    QLineEdit *txtStrona = nullptr;
    QComboBox *cmbZoom = nullptr;
    QToolButton *butPage = nullptr;
    QToolButton *butWidth = nullptr;
    QLabel *strony = nullptr;
    QLabel *obraz = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rysuj();

    rapPrint *m_print;
    platform::report::Report &m_report;
    QScrollArea *m_obszar = nullptr;
    int m_strona = 0;
    int m_stron = 1;
    int m_zoom = 100;
};

} // namespace reports
