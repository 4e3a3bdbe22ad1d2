// Trees built without the drawing library: every picture is refused with the reason.
#include "headless/host_error.h"
#include "headless/panel_picture.h"

namespace kestrano::headless {

namespace {

[[noreturn]] void refuse() {
    throw HostError("panel pictures are not available in this build of the host (it was built without cairo)");
}

}  // namespace

bool panelPicturesAvailable() { return false; }

RasterImage drawClassicPanel(const ClassicPanelModel &) { refuse(); }
RasterImage drawFormPanel(const FormPanelModel &) { refuse(); }
void writeClassicPanelPicture(const ClassicPanelModel &, const std::string &) { refuse(); }
void writeFormPanelPicture(const FormPanelModel &, const std::string &) { refuse(); }

}  // namespace kestrano::headless
