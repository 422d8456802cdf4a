#pragma once

#include "platform/controls/datacontrol.h"
#include "platform/controls/rowsource.h"

#include <QListWidget>

namespace platform::db { class Database; }

namespace platform::controls {

// A list of rows, each with a key and a shown text (a tab in the text starts
// the next column). The rows come from a source (an SQL text of two columns,
// key and text, run on the given database, or "LIST k;t|k;t") or are added
// by the program.
//
// rowChanged() is raised whenever the current row changes, by the user or by
// the program (setKey, setText, setListIndex, a refresh); rowActivated() on
// a double click or Enter on a row. While something listens to
// rowActivated, Enter on a row is the list's own: the dialog's default
// button does not act on the same key a second time. The change flag is set
// only by the user choosing another row.
//
// A list with no current row keeps none when it gets the focus (no row looks
// chosen when none is); an arrow key then makes the first row current. The
// arrow keys select the row they move to.
class WolList : public QListWidget, public DataControl, public DictionaryControl {
    Q_OBJECT
    Q_PROPERTY(QString slownik READ slownik WRITE setSlownik)
    Q_PROPERTY(QString source READ source WRITE setSource)

public:
    explicit WolList(QWidget *parent = nullptr);

    void setDatabase(db::Database *db) { m_db = db; }
    db::Database *database() const { return m_db; }
    void setSource(const QString &source) { m_source = source; }
    const QString &source() const { return m_source; }

    // Reloads the rows from the source. The current row stays on the same
    // key when it is still there, else the first row becomes current. A list
    // without a source keeps its rows. Throws db::DbError when the query
    // fails; the rows stay as they were.
    void refresh();
    void refreshDictionary() override { refresh(); }

    void addRow(const QString &text, const QVariant &key);
    void removeRow(int index);
    void clearRows();

    bool hasRow() const { return currentRow() >= 0; }
    // The current row's key; Null when no row is current.
    QVariant key() const;
    // Makes the row with this key current; no row when none has it.
    void setKey(const QVariant &key);
    // The current row's text; "" when none.
    QString text() const;
    // Makes the first row showing this text current; no row when none does.
    void setText(const QString &text);
    int listIndex() const { return currentRow(); }
    void setListIndex(int index);

    int rowCount() const { return count(); }
    QVariant keyAt(int index) const;
    QString textAt(int index) const;

    Kind controlKind() const override { return Kind::List; }
    QWidget *widget() override { return this; }
    QVariant dataValue() const override { return key(); }
    void setDataValue(const QVariant &v) override { setKey(v); }
    QString dataText() const override { return text(); }
    void setDataText(const QString &t) override { setText(t); }
    void clearData() override {}

signals:
    void rowChanged();
    void rowActivated();
    void userEdited();

protected:
    void notifyUserEdit() override { emit userEdited(); }
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void fill(const std::vector<SourceRow> &rows);
    void selectRow(int row);

    db::Database *m_db = nullptr;
    QString m_source;
    int m_program = 0;
    bool m_przestawiony = false;   // the program moved the current row during a click
};

} // namespace platform::controls
