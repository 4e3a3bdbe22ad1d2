#pragma once
// One VX_SDAnim instance: an object tied to the same-named object of an SD
// file, moved at every frame or keyed from the file's motion.

#include <cstdint>
#include <memory>
#include <string>

#include "hostapi/handlers.h"
#include "hostapi/scene.h"
#include "hostapi/states.h"
#include "sd/sd_animation.h"

namespace kestrano::sd {

class SdAnimPanel;

/// Owned by the host from create to destroy (destroying the object is the
/// destroy callback). Its item has an entry in the registry while it has a file.
class SdAnimInstance {
public:
    /// The instance for `item` with the defaults (the host's preview range);
    /// takes the pending SD path. Throws std::bad_alloc when memory runs out.
    static std::unique_ptr<SdAnimInstance> create(KhItemId item);
    ~SdAnimInstance();
    SdAnimInstance(const SdAnimInstance &) = delete;
    SdAnimInstance &operator=(const SdAnimInstance &) = delete;

    /// Reads the saved block; a block with a file sets the file again.
    void load(const KhLoadState &state);
    void save(const KhSaveState &state) const;

    /// "VX SD Animation", followed by why the frames do not read when its
    /// file is gone (a render reports that once and opens no box).
    const char *describe();
    void newTime(std::int32_t frame, double time);
    void displace(KhDisplacementAccess &access);

    /// Copies `path` into File, opens it and updates the registry. A path
    /// longer than the File setting holds is refused (a cut path would name
    /// another file).
    void setFile(std::string_view path);
    /// Keys the current frame: position, rotation, scale and pivot, then a key
    /// at the current time.
    void createKeysForCurrentFrame();
    void createMotionKeys();
    void deleteMotionKeys();
    /// Deletes and creates the keys of every frame of the range.
    void recreateMotionKeys();

    SdAnimSettings &settings() { return anim_.settings; }
    const SdAnimSettings &settings() const { return anim_.settings; }
    SdAnimation &animation() { return anim_; }
    KhItemId item() const { return item_; }
    std::string itemName() const;

    void setPanel(std::unique_ptr<SdAnimPanel> panel);
    SdAnimPanel *panel() const { return panel_.get(); }

private:
    explicit SdAnimInstance(KhItemId item);
    /// Steps through StartFrame..EndFrame with "GoToFrame %d", calling `atFrame`
    /// at each, then goes back to the frame the scene showed.
    template <typename AtFrame>
    void stepThroughRange(AtFrame &&atFrame);

    KhItemId item_;
    SdAnimation anim_;
    std::unique_ptr<SdAnimPanel> panel_;
    std::string description_;
};

}  // namespace kestrano::sd
