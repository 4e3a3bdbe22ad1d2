#pragma once
// The VX_SDAnim panel: the file, the frame range and its locks, and the
// buttons that create and delete motion keys.

#include <memory>

#include "host/form_panel.h"

namespace kestrano::sd {

class SdAnimInstance;

/// One panel for one instance; the instance owns it and outlives it.
class SdAnimPanel final : public host::FormPanelListener {
public:
    /// The panel filled with the instance's values; none when the host gives no panel.
    static std::unique_ptr<SdAnimPanel> create(SdAnimInstance &instance);

    bool open();
    KhPanel *handle() const { return panel_ ? panel_->handle() : nullptr; }

    int changed(unsigned int controlId, int event) override;

private:
    explicit SdAnimPanel(SdAnimInstance &instance) : instance_(instance) {}
    void fill();
    /// Asks whether to recreate the keys when there are any, and does.
    void offerRecreate();

    SdAnimInstance &instance_;
    std::unique_ptr<host::FormPanel> panel_;
};

}  // namespace kestrano::sd
