#pragma once

// The splash window shown while the program starts: the program's pictures
// and its version. A click anywhere closes it; the main window closes it
// when it has loaded.

#include <QDialog>

class QLabel;

namespace main_window {

class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    QLabel *lblWersja;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace main_window
