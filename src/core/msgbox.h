#pragma once

// Message boxes of the program: the program's title, Polish buttons. Tests
// install a presenter that records what would be shown.

#include <QString>
#include <functional>

class QWidget;

namespace core {

enum class MsgIcon { Information, Warning, Critical };

// Shows `text` with an OK button; returns when the user closed it.
void MsgShow(MsgIcon icon, const QString &text, QWidget *parent = nullptr);

using MsgPresenter = std::function<void(MsgIcon icon, const QString &title, const QString &text)>;
void MsgPresenterSet(MsgPresenter presenter);   // an empty one restores the message box

} // namespace core
