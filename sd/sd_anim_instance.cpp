/*
 * Ties one scene item to an object in an SD file and can turn that object's motion into host keys.
 * setFile opens the path, matches the item's name and registers the item; newTime then loads the
 * frame that displace and the key methods use. Keying steps the scene through StartFrame to
 * EndFrame and issues host commands. KeyFrames records that keys were made, and evaluation in
 * anim_ depends on it.
 */
#include "sd/sd_anim_instance.h"

#include <optional>
#include <string>

#include "host/content_path.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "host/interface_info.h"
#include "host/item_ids.h"
#include "host/item_info.h"
#include "host/scene_info.h"
#include "host/time_info.h"
#include "sd/sd_anim_block.h"
#include "sd/sd_anim_panel.h"
#include "sd/sd_anim_registry.h"

namespace kestrano::sd {

namespace {

static_assert(std::is_same_v<SdItemId, KhItemId>, "the registry keeps host item identifiers");

double framesPerSecond() { return host::framesPerSecond(); }

double currentTime() { return host::currentTime(); }

std::int32_t currentFrame() { return host::currentFrame(); }

}  // namespace

SdAnimInstance::SdAnimInstance(KhItemId item) : item_(item) {
    SdAnimSettings &s = anim_.settings;
    s.StartFrame = 0;
    s.EndFrame = 60;
    if (int start = 0, end = 60; host::previewRange(start, end)) {
        s.StartFrame = start;
        s.EndFrame = end;
    }
}

std::unique_ptr<SdAnimInstance> SdAnimInstance::create(KhItemId item) {
    std::unique_ptr<SdAnimInstance> self(new SdAnimInstance(item));
    if (const std::optional<std::string> path = takePendingSdPath())
        self->setFile(*path);
    return self;
}

SdAnimInstance::~SdAnimInstance() {
    // The panel holds a reference to this instance, so it goes while the instance is still whole.
    panel_.reset();
    unregisterSdAnimItem(item_);
}

std::string SdAnimInstance::itemName() const { return host::itemName(item_); }

void SdAnimInstance::setPanel(std::unique_ptr<SdAnimPanel> panel) {
    panel_.reset();  // one panel per instance
    panel_ = std::move(panel);
}

void SdAnimInstance::setFile(std::string_view path) {
    if (path.size() > core::StringSetting::kMaxLength) {
        host::hostMessages().error("The selected path is too long.", "Paths may have at most 511 characters.");
        return;
    }
    // The old path is gone from here on, so path must not be a view into File; load therefore
    // passes a copy.
    anim_.settings.File = core::StringSetting{};
    anim_.settings.File.assign(path);
    const std::string name = itemName();
    anim_.openFile(name, host::resolveContentPath(anim_.settings.File.view()), host::hostMessages());
    // Runs whether or not openFile succeeded, so a path that did not open is still listed, and
    // save still writes it.
    registerSdAnimFile(item_, name, anim_.settings.File.view());
}

void SdAnimInstance::load(const KhLoadState &state) {
    loadSdAnimBlock(anim_.settings, state);
    if (anim_.settings.File.nonEmpty())
        setFile(std::string(anim_.settings.File.view()));
}

void SdAnimInstance::save(const KhSaveState &state) const { saveSdAnimBlock(anim_.settings, state); }

const char *SdAnimInstance::describe() {
    // Built in a member because the returned pointer must outlive this call; the next describe
    // replaces the text.
    description_ = "VX SD Animation";
    if (anim_.fileGone())
        description_ += " Could not open file to read: " + std::string(anim_.settings.File.view());
    return description_.c_str();
}

void SdAnimInstance::newTime(std::int32_t frame, double time) {
    // A box would stop a render until someone closed it.
    core::MessageSink &messages = host::rendering() ? host::noteMessages() : host::hostMessages();
    // anim_.newTime stands first because it must run at every call to load frames; the pending
    // list matters only when the whole frame changed.
    if (anim_.newTime(frame, time, framesPerSecond(), messages) && pendingKeyItemsHold(item_)) {
        createKeysForCurrentFrame();
        anim_.settings.KeyFrames = 1;
    }
}

void SdAnimInstance::displace(KhDisplacementAccess &access) { anim_.evaluate(access.original, access.source); }

void SdAnimInstance::createKeysForCurrentFrame() {
    const std::optional<SdMotionKey> key = anim_.motionKeyForCurrentFrame();
    if (!key)
        return;
    // The commands after this one name no item, so the selection has to come first; CreateKey
    // comes last, once the four values are set.
    host::issueCommand("SelectItem %s", host::itemHex(item_).c_str());
    host::issueCommand("Position %f %f %f", key->position.x, key->position.y, key->position.z);
    host::issueCommand("Rotation %f %f %f", key->rotation.heading, key->rotation.pitch, key->rotation.bank);
    host::issueCommand("Scale %f %f %f", key->scale.x, key->scale.y, key->scale.z);
    host::issueCommand("PivotPosition %f %f %f", key->pivot.x, key->pivot.y, key->pivot.z);
    host::issueCommand("CreateKey %f", currentTime());
}

// Nothing here reads the file: keys take the record newTime last loaded, so GoToFrame must come
// before atFrame. A range of 10 to 12 visits 10, 11 and 12; one with its start above its end
// visits none.
template <typename AtFrame>
void SdAnimInstance::stepThroughRange(AtFrame &&atFrame) {
    const std::int32_t remembered = currentFrame();
    // 64 bits: an EndFrame of the largest int must still end the loop.
    for (std::int64_t f = anim_.settings.StartFrame; f <= anim_.settings.EndFrame; ++f) {
        host::issueCommand("GoToFrame %d", static_cast<int>(f));
        atFrame();
    }
    host::issueCommand("GoToFrame %d", static_cast<int>(remembered));
}

void SdAnimInstance::createMotionKeys() {
    if (!anim_.hasFile())
        return;
    stepThroughRange([&] { createKeysForCurrentFrame(); });
    // Set after the stepping: from here evaluate leaves an object moved by a matrix to its keys.
    anim_.settings.KeyFrames = 1;
}

void SdAnimInstance::deleteMotionKeys() {
    stepThroughRange([&] { host::issueCommand("DeleteKey %f", currentTime()); });
    anim_.settings.KeyFrames = 0;
}

void SdAnimInstance::recreateMotionKeys() {
    if (!anim_.hasFile())
        return;
    stepThroughRange([&] {
        host::issueCommand("DeleteKey %f", currentTime());
        createKeysForCurrentFrame();
    });
    anim_.settings.KeyFrames = 1;
}

}  // namespace kestrano::sd
