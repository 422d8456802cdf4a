#pragma once

#include "platform/controls/datacontrol.h"
#include "platform/controls/rowsource.h"

#include <QListWidget>

namespace platform::db { class Database; }

namespace platform::controls {

// A list with a tick box on every row; each row carries a value and a shown
// text. Rows come from a source (SQL of two columns, value and text, and an
// optional third giving the tick; or "LIST v;t|v;t") or from the program.
// A refresh keeps the ticks of the rows that are still there.
// The change flag is set when the user ticks or unticks a row.
class WolListCheck : public QListWidget, public DataControl, public DictionaryControl {
    Q_OBJECT
    Q_PROPERTY(QString slownik READ slownik WRITE setSlownik)
    Q_PROPERTY(QString source READ source WRITE setSource)

public:
    explicit WolListCheck(QWidget *parent = nullptr);

    void setDatabase(db::Database *db) { m_db = db; }
    db::Database *database() const { return m_db; }
    void setSource(const QString &source) { m_source = source; }
    const QString &source() const { return m_source; }
    // Throws db::DbError when the query fails; the rows stay as they were.
    void refresh();
    void refreshDictionary() override { refresh(); }

    void addRow(const QString &text, const QVariant &value, bool checked = false);
    void clearRows();

    int rowCount() const { return count(); }
    QVariant valueAt(int index) const;
    QString textAt(int index) const;
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    // The values of the ticked rows, in list order.
    QVariantList checkedValues() const;

    int listIndex() const { return currentRow(); }
    void setListIndex(int index);
    // The current row's value; Null when none.
    QVariant value() const { return valueAt(currentRow()); }

    Kind controlKind() const override { return Kind::ListCheck; }
    QWidget *widget() override { return this; }
    QVariant dataValue() const override { return value(); }
    void setDataValue(const QVariant &v) override;
    QString dataText() const override { return textAt(currentRow()); }
    void setDataText(const QString &t) override;
    void clearData() override {}

signals:
    // A row was ticked or unticked, by the user or the program.
    void checkChanged(int index);
    void rowChanged();
    void userEdited();

protected:
    void notifyUserEdit() override { emit userEdited(); }

private:
    db::Database *m_db = nullptr;
    QString m_source;
    int m_program = 0;
};

} // namespace platform::controls
