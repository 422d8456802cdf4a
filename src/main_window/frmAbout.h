#pragma once

// "O programie": the program's name, its suite, the version of this build
// and a link to the program's web page. Modal over the main window; OK,
// Enter and Esc close it.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace main_window {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *owner = nullptr);

    QLabel *picIcon = nullptr;
    QLabel *labTitle = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *labInternet = nullptr;
    QFrame *Line1 = nullptr;
    QPushButton *cmdOK = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void labInternet_Click();
};

} // namespace main_window
