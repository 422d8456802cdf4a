#pragma once

#include "platform/controls/datacontrol.h"

#include <QPlainTextEdit>

namespace platform::controls {

// A text box of several lines (remarks, addresses). Tab moves to the next
// control; a maximum length, when set, cuts what is typed or pasted beyond
// it. textChanged() is raised on every change; the change flag only by the
// user.
class WolMultiText : public QPlainTextEdit, public DataControl {
    Q_OBJECT

public:
    explicit WolMultiText(QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString &text);
    void setMaxLength(int length) { m_maxLength = length; }
    int maxLength() const { return m_maxLength; }

    Kind controlKind() const override { return Kind::MultiText; }
    QWidget *widget() override { return this; }
    QVariant dataValue() const override { return text(); }
    void setDataValue(const QVariant &v) override { setText(v.isNull() ? QString() : v.toString()); }
    QString dataText() const override { return text(); }
    void setDataText(const QString &t) override { setText(t); }
    void clearData() override { setText(QString()); }

signals:
    void userEdited();

protected:
    void notifyUserEdit() override { emit userEdited(); }

private:
    int m_maxLength = 0;
    int m_program = 0;
};

} // namespace platform::controls
