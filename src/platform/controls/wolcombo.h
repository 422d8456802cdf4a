#pragma once

#include "platform/controls/datacontrol.h"
#include "platform/controls/rowsource.h"

#include <QComboBox>

namespace platform::db { class Database; }

namespace platform::controls {

// A drop-down list whose entries carry a value and a shown text. The entries
// come from a source (an SQL text of two columns run on the database given
// to the combo, or "LIST v;t|v;t"), or are added one by one with addEntry.
// They keep the order they were added or returned in; nothing is sorted.
//
// A combo that allows no value (allowNull) has a first entry showing
// nullText that stands for Null; one that does not shows nullText while no
// entry is chosen. Setting a value the list does not hold chooses nothing.
//
// clicked() is raised whenever the chosen entry changes, by the user or by
// the program (setValue, setText, setListIndex, a reload that lost the
// chosen entry), unless blockClick is on. A reload that keeps the chosen
// entry is no change. The change flag is set only by the user's choice.
class WolCombo : public QComboBox, public DataControl, public DictionaryControl {
    Q_OBJECT
    Q_PROPERTY(QString slownik READ slownik WRITE setSlownik)
    Q_PROPERTY(QString source READ source WRITE setSource)
    Q_PROPERTY(bool blockClick READ blockClick WRITE setBlockClick)
    Q_PROPERTY(bool allowNull READ allowNull WRITE setAllowNull)
    Q_PROPERTY(QString nullText READ nullText WRITE setNullText)

public:
    explicit WolCombo(QWidget *parent = nullptr);

    // The database SQL sources run on (not owned; may be null).
    void setDatabase(db::Database *db) { m_db = db; }
    db::Database *database() const { return m_db; }

    // The source of requery(); setting it does not reload.
    void setSource(const QString &source) { m_source = source; }
    const QString &source() const { return m_source; }
    // Reloads the entries from the source, keeping the chosen value when it
    // is still there. A combo without a source keeps its entries. Throws
    // db::DbError when the query fails; the entries stay as they were.
    void requery();
    void refresh() { requery(); }
    void refreshDictionary() override { requery(); }

    void addEntry(const QString &text, const QVariant &value);
    // Removes every entry (the no-value entry stays).
    void clear();
    bool exists(const QVariant &value) const;

    // The chosen entry's value; Null when none (or the no-value entry) is chosen.
    QVariant value() const;
    // Chooses the entry with this value; none when the list does not hold it.
    void setValue(const QVariant &value);
    // The chosen entry's text; "" when none is chosen.
    QString text() const;
    // Chooses the first entry showing this text; an unknown text leaves the
    // choice as it is, the empty text chooses none.
    void setText(const QString &text);
    // The chosen entry's position among the entries (the no-value entry is
    // not counted); -1 when none. Setting -1 chooses none.
    int listIndex() const;
    void setListIndex(int index);

    int entryCount() const;
    QVariant entryValue(int index) const;
    QString entryText(int index) const;

    bool blockClick() const { return m_blockClick; }
    void setBlockClick(bool block) { m_blockClick = block; }
    bool allowNull() const { return m_allowNull; }
    void setAllowNull(bool allow);
    const QString &nullText() const { return m_nullText; }
    void setNullText(const QString &text);

    Kind controlKind() const override { return Kind::Combo; }
    QWidget *widget() override { return this; }
    QVariant dataValue() const override { return value(); }
    void setDataValue(const QVariant &v) override { setValue(v); }
    QString dataText() const override { return text(); }
    void setDataText(const QString &t) override { setText(t); }
    void clearData() override { setValue(QVariant()); }

signals:
    void clicked();
    // The user chose another entry.
    void userEdited();
    // The Insert key was pressed in the combo (opens the dictionary).
    void insertPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void notifyUserEdit() override { emit userEdited(); }

private:
    int firstEntryRow() const { return m_allowNull ? 1 : 0; }
    int rowOfValue(const QVariant &value) const;
    int noChoiceRow() const { return m_allowNull ? 0 : -1; }
    void chooseRow(int row);
    void refill(const std::vector<SourceRow> &rows);

    db::Database *m_db = nullptr;
    QString m_source;
    QString m_nullText;
    bool m_allowNull = false;
    bool m_blockClick = false;
    int m_reloading = 0;
    bool m_movedSinceActivation = false;
};

// While it lives the combo raises no clicked(): filling or setting a combo
// from the program is no choice of the user. Restores the combo's former
// blockClick, also when what it guards throws.
class BezKlikniecia {
public:
    explicit BezKlikniecia(WolCombo *combo) : m_combo(combo), m_bylo(combo->blockClick())
    {
        combo->setBlockClick(true);
    }
    ~BezKlikniecia() { m_combo->setBlockClick(m_bylo); }
    BezKlikniecia(const BezKlikniecia &) = delete;
    BezKlikniecia &operator=(const BezKlikniecia &) = delete;

private:
    WolCombo *m_combo;
    bool m_bylo;
};

} // namespace platform::controls
