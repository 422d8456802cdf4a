#pragma once

// rapIdent: "Identyfikatory raportów", the identifiers of the templates
// listed in the print dialog, one per template key in the database's
// parameters (dbpar), up to 20 characters, printed on the report
// ("rapIdent"). In a read-only database or for a user who may only view,
// the identifiers are shown but neither created nor stored.

#include <QDialog>

class QPushButton;
namespace platform::controls { class WolParam; }
namespace platform::db { class Database; }

namespace reports {

class rapIdent : public QDialog {
    Q_OBJECT
public:
    rapIdent(platform::db::Database &db, QWidget *parent);

    // Adds the row of a template: its description and key, the stored
    // identifier (created empty when missing, where that may be written).
    void OdczytIdent(const QString &nazwa, const QString &symbol);
    // OK: every row stored.
    void cmdZapisz_Click();

    platform::controls::WolParam *gridIdent = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdAnuluj = nullptr;

private:
    bool tylkoOdczyt() const;
    platform::db::Database &m_db;
};

} // namespace reports
