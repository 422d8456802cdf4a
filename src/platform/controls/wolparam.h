#pragma once

#include "platform/controls/datacontrol.h"
#include "platform/values/money.h"

#include <QTableWidget>
#include <optional>
#include <vector>

namespace platform::db { class Database; }

namespace platform::controls {

// A grid of parameters: a caption column and a value column whose cell is
// an editor of the row's kind. Rows are numbered as in the grids the forms
// were drawn with: row 0 is the header (the column titles), the parameter
// rows are 1 .. rows() - 1. Each row carries a group and a key for the
// program, and a value the user sets.
//
// Kinds: "COMBO" (a choice from a source: SQL of two columns run on the
// grid's database, or "LIST v;t|v;t"; a non-empty nullText is offered as
// the no-value entry), "TEXT", "NUMBER", "DATE" and "CLICK" (a box with a
// button: buttonClicked(row) asks the window to fill the row's value and
// text). The value type ("TEXT", "NUMBER", "DATE") says how the program
// uses the value; a NUMBER row hands out numbers also where its list holds
// texts.
class WolParam : public QTableWidget, public DataControl, public DictionaryControl {
    Q_OBJECT
    Q_PROPERTY(QString slownik READ slownik WRITE setSlownik)

public:
    struct RowSpec {
        QString caption;
        QString key;
        QString group;
        QString kind = QStringLiteral("TEXT");
        QVariant value;
        QString valueType = QStringLiteral("TEXT");
        QString source;                 // COMBO
        QString nullText;               // COMBO: the no-value entry's text
        QString text;                   // CLICK: the text shown for the value
        QString buttonText;             // CLICK; "..." when empty
        int maxLength = 0;              // TEXT, NUMBER: 0 for no limit
        int decimals = WolNumberDecimalsDefault;   // NUMBER
        std::optional<Money> minimum;   // NUMBER
        std::optional<Money> maximum;   // NUMBER
    };
    static constexpr int WolNumberDecimalsDefault = -1;   // as many as the value has

    explicit WolParam(QWidget *parent = nullptr);

    // The database of the SQL sources (not owned); combo cells read it on
    // the next cmbRefresh.
    void setDatabase(db::Database *db);
    db::Database *database() const { return m_db; }

    void setColumnTitles(const QString &caption, const QString &value);
    void setCaptionColumnWidth(int pixels);

    // Adds a row at the end; returns its number (from 1). Throws db::DbError
    // when a COMBO row's query fails (the row is not added).
    int addRow(const RowSpec &wiersz);
    // Removes every parameter row.
    void clearRows();

    // The number of rows, the header row included.
    int rows() const { return int(m_rows.size()) + 1; }
    // The current parameter row; 0 when none.
    int row() const;
    void setRow(int row);

    QString rowCaption(int row) const;
    QString rowKey(int row) const;
    QString rowGroup(int row) const;
    QString rowKind(int row) const;
    QString rowValueType(int row) const;
    // The row's value; Null when it has none.
    QVariant rowValue(int row) const;
    void setRowValue(int row, const QVariant &value);
    // The text the row shows for its value.
    QString rowText(int row) const;
    // A CLICK row's shown text (the other kinds show their value).
    void setRowText(int row, const QString &text);
    // The first row with this key (case ignored); 0 when none.
    int findRow(const QString &key) const;
    // The editor in the row's value cell (WolCombo, WolNumber, WolDate,
    // WolClick or QLineEdit).
    QWidget *rowEditor(int row) const;

    // Reloads the lists of the combo cells; each keeps its value when the
    // list still holds it. Throws db::DbError when a query fails.
    void cmbRefresh();
    void refreshDictionary() override { cmbRefresh(); }

    Kind controlKind() const override { return Kind::Param; }
    QWidget *widget() override { return this; }
    QVariant dataValue() const override { return rowValue(row()); }
    void setDataValue(const QVariant &v) override { setRowValue(row(), v); }
    QString dataText() const override { return rowText(row()); }
    void setDataText(const QString &) override {}
    void clearData() override {}

signals:
    void buttonClicked(int row);
    // The user changed the value of this row.
    void rowEdited(int row);
    void userEdited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void notifyUserEdit() override { emit userEdited(); }

private:
    struct Row {
        RowSpec wiersz;
        QWidget *editor = nullptr;
    };
    const Row *at(int row) const;
    int rowOfEditor(const QObject *object) const;
    void watch(QWidget *editor);
    void userChanged(QWidget *editor);

    db::Database *m_db = nullptr;
    std::vector<Row> m_rows;
};

} // namespace platform::controls
