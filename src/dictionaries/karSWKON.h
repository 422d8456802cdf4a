#pragma once

// karSWKON, "Kontrahenci": the contractor list, a child window of the main
// window. Beyond what it shares with the picker (kontrahenciokno.h) it
// deletes contractors, describes its filters for printing (FiltrOpis),
// shows its saved filter in the status bar and switches the main window's
// list commands while it is active. It hands nothing to another window.

#include "dictionaries/kontrahenciokno.h"

#include <functional>

namespace dictionaries {

inline const QString kTytulKontrahentow = QStringLiteral("Kontrahenci");

class karSWKON : public KontrahenciOkno {
    Q_OBJECT
public:
    explicit karSWKON(QWidget *parent = nullptr);

    // "&Usuń" (the button, the context menu, Delete in the grid): asks,
    // deletes the contractor with its representatives unless documents
    // refer to it, and shows the neighbouring row on the deleted row's line.
    void cmdUsun_Click() override;
    void KarRefreshRow(const QString &mode, const QVariant &key) override;

    QPushButton *cmdUsun = nullptr;

protected:
    QWidget *WlascicielEdytora() override;
    QString RodzajMenu() const override { return QStringLiteral("slownik"); }
    void KarAktywacja(bool aktywne) override;
    void KarDwuklik() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// "&Kontrahenci" of the main window: the open list brought to the front,
// or a new one, maximised.
karSWKON *KontrahenciOtworz();

// Binds the contractor commands into the main window's command table.
using KomendaBind = std::function<void(const QString &name, std::function<void()> handler)>;
void KontrahenciKomendyPodlacz(const KomendaBind &bind);

} // namespace dictionaries
