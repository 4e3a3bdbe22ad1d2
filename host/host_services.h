#pragma once
// The process-wide table of host services, acquired at the first activation.

#include <cstdint>

#include "hostapi/commands.h"
#include "hostapi/envelopes.h"
#include "hostapi/messages.h"
#include "hostapi/module.h"
#include "hostapi/nodes.h"
#include "hostapi/panels.h"
#include "hostapi/particles.h"
#include "hostapi/progress.h"
#include "hostapi/ring.h"
#include "hostapi/scene.h"
#include "hostapi/services.h"
#include "hostapi/surfaces.h"

namespace kestrano::host {

/// Every service the servers use. A reference that was not looked up is null.
struct HostServices {
    KhGlobalFunc global = nullptr;
    std::uint32_t hostKind = KH_HOST_LAYOUT;

    const KhRingService *ring = nullptr;
    const KhSceneObjectsService *sceneObjects = nullptr;
    const KhSurfaceService *surfaces = nullptr;
    const KhTextureService *textures = nullptr;
    const KhImageService *images = nullptr;
    const KhMessageService *messages = nullptr;
    const KhProgressService *progress = nullptr;  ///< optional: null on hosts without a monitor
    KhDirectoryFunc directories = nullptr;
    const KhNodeEditorService *nodeEditor = nullptr;
    const KhNodeService *nodes = nullptr;
    const KhChannelService *channels = nullptr;
    const KhNodeInputService *nodeInputs = nullptr;
    const KhNodeOutputService *nodeOutputs = nullptr;
    const KhEnvelopeService *envelopes = nullptr;
    const KhVParmService *vparms = nullptr;
    const KhClassicPanelService *classicPanels = nullptr;
    const KhFormPanelService *formPanels = nullptr;
    const KhInterfaceService *interface = nullptr;
    const KhSceneInfo *scene = nullptr;  ///< data the host keeps current
    const KhTimeInfo *time = nullptr;    ///< data the host keeps current
    const KhCameraService *cameras = nullptr;
    const KhItemService *items = nullptr;
    const KhObjectService *objects = nullptr;
    const KhParticleService *particles = nullptr;
    KhCommandFunc commands = nullptr;
    const KhBoneService *bones = nullptr;
};

/// Looks the services up once per process. A failed acquisition is tried again
/// at the next activation, so that no callback ever runs with a missing service.
/// Returns false when a service the host kind must offer is missing.
bool acquireHostServices(KhGlobalFunc global);

/// The table; only meaningful after a successful acquisition.
const HostServices &hostServices();

/// Forgets the table. For the module's shutdown and for tests.
void resetHostServices();

}  // namespace kestrano::host
