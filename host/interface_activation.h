#pragma once
// The activation shared by every interface server: a new panel for the
// instance the host names, handed to the host to open.

#include <memory>

#include "host/activation.h"
#include "hostapi/handlers.h"

namespace kestrano::host {

/// Fills the host's interface record with a new `Panel` made for the
/// `Instance` in it. The instance keeps owning its panel (a new one replaces
/// the old, so an instance has one at most); the host opens the one it is
/// handed. There is no options requester and no command.
template <typename Instance, typename Panel>
int activateInterfaceServer(int offered, int accepted, KhGlobalFunc global, void *local) noexcept {
    return activateServer(offered, accepted, global, [&] {
        auto *ui = static_cast<KhInterface *>(local);
        if (ui == nullptr || ui->instance == nullptr) return;
        ui->panel = nullptr;
        ui->options = nullptr;
        ui->command = nullptr;
        Instance &instance = *static_cast<Instance *>(ui->instance);
        instance.setPanel(nullptr);
        std::unique_ptr<Panel> panel = Panel::create(instance);
        if (!panel) return;
        ui->panel = panel->handle();
        instance.setPanel(std::move(panel));
    });
}

}  // namespace kestrano::host
