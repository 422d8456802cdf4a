#pragma once

// Helpers of the core tests.
//
// ErrorCapture captures what the error reporter would show: while an ErrorCapture lives,
// every report is recorded and its dialog closed with OK (or driven by
// `drive` when set).

#include "core/forms/dlgError.h"
#include "core/errorreport.h"
#include "fixtures/testenv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <functional>
#include <vector>

struct ShownError {
    QString procedure;
    QString number;
    QString source;
    QString polish;
    QString details;
    bool logChecked = false;
};

class ErrorCapture {
public:
    std::vector<ShownError> shown;
    std::function<void(core::dlgError &)> drive;   // default: press OK

    ErrorCapture()
    {
        core::ErrorPresenterSet([this](core::dlgError &dlg) {
            shown.push_back({dlg.errFunkcja, dlg.txtErrorNumber->text(), dlg.txtErrorSource->text(),
                             dlg.txtErrorPolski->toPlainText(), dlg.txtErrorOpis->toPlainText(),
                             dlg.cbrejestr->isChecked()});
            if (drive)
                drive(dlg);
            else
                dlg.cmdOK_Click();
        });
    }
    ~ErrorCapture() { core::ErrorPresenterSet({}); }
    ErrorCapture(const ErrorCapture &) = delete;
    ErrorCapture &operator=(const ErrorCapture &) = delete;

    QStringList procedures() const
    {
        QStringList names;
        for (const ShownError &e : shown)
            names << e.procedure;
        return names;
    }
};

// A TestEnv with only the folder and the settings store.
inline TestEnv::Options settingsOnly()
{
    TestEnv::Options options;
    options.createDatabase = false;
    return options;
}
