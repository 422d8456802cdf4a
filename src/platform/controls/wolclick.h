#pragma once

#include "platform/controls/datacontrol.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace platform::controls {

// A text box with a button beside it ("Przeglądaj...", "Wyślij...",
// "..."). It holds a text, which the user may type unless textEditable is
// off, and apart from it a value the program sets (the key of what the
// button chose, such as a contractor's number, whose text is its symbol).
// The button only raises buttonClicked(); the window does the rest.
// The change flag is set when the user types.
class WolClick : public QWidget, public DataControl {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString buttonText READ buttonText WRITE setButtonText)

public:
    explicit WolClick(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    const QVariant &value() const { return m_value; }
    void setValue(const QVariant &value) { m_value = value; }

    QString buttonText() const;
    void setButtonText(const QString &text);
    void setTextEditable(bool editable);
    bool textEditable() const;
    void setMaxLength(int length);

    QLineEdit *lineEdit() const { return m_edit; }
    QPushButton *button() const { return m_button; }

    Kind controlKind() const override { return Kind::Click; }
    QWidget *widget() override { return this; }
    QVariant dataValue() const override { return m_value; }
    void setDataValue(const QVariant &v) override { setValue(v); }
    QString dataText() const override { return text(); }
    void setDataText(const QString &t) override { setText(t); }
    void clearData() override
    {
        setValue(QVariant());
        setText(QString());
    }

signals:
    void buttonClicked();
    void textChanged(const QString &text);
    void userEdited();

protected:
    void notifyUserEdit() override { emit userEdited(); }

private:
    QLineEdit *m_edit;
    QPushButton *m_button;
    QVariant m_value;
};

} // namespace platform::controls
