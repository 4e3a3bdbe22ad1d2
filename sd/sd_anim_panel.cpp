/*
 * Shows an instance's settings in a host form and carries edits back to it. create builds the
 * controls, fills them and then listens; after that, events arrive in changed, which stores the
 * value, rereads the shown frame for some controls and offers to recreate motion keys. The two key
 * buttons call the instance directly. The panel keeps no settings of its own and works on the
 * instance's.
 */
#include "sd/sd_anim_panel.h"

#include <string>

#include "host/content_path.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "sd/sd_anim_instance.h"

namespace kestrano::sd {

namespace {

enum Control : unsigned int {
    File = 1,
    StartFrame,
    EndFrame,
    Offset,
    LockLast,
    LockCurrent,
    InvertSeq,
    CreateKeys,
    DeleteKeys,
};

}  // namespace

std::unique_ptr<SdAnimPanel> SdAnimPanel::create(SdAnimInstance &instance) {
    static constexpr host::FormControlDesc kControls[] = {
        {File, "SD File...", "sFileName"},
        {StartFrame, "Start Frame", "integer"},
        {EndFrame, "End Frame", "integer"},
        {Offset, "Offset", "integer"},
        {LockLast, "Lock Last Frame", "iBoolean"},
        {LockCurrent, "Lock Current Frame", "iBoolean"},
        {InvertSeq, "Invert Sequence", "iBoolean"},
        {CreateKeys, "Create Motion Keys", "vButton"},
        {DeleteKeys, "Delete Motion Keys", "vButton"},
    };
    std::unique_ptr<SdAnimPanel> self(new SdAnimPanel(instance));
    self->panel_ = host::FormPanel::create("Voluxa SD Anim", kControls);
    if (!self->panel_)
        return nullptr;
    self->panel_->fileRequester(File, "SD File Anim", "*.sd", KH_REQUESTER_LOAD);
    // Filled before listening, so these first values cannot come back through changed as edits.
    self->fill();
    self->panel_->listen(*self);
    return self;
}

bool SdAnimPanel::open() { return panel_ && panel_->open(); }

void SdAnimPanel::fill() {
    const SdAnimSettings &s = instance_.settings();
    host::FormPanel &p = *panel_;
    p.setString(File, s.File.view());
    p.setInt(StartFrame, s.StartFrame);
    p.setInt(EndFrame, s.EndFrame);
    p.setInt(Offset, s.Offset);
    p.setInt(LockLast, s.LockLast);
    p.setInt(LockCurrent, s.LockCurrent);
    p.setInt(InvertSeq, s.InvertSeq);
}

void SdAnimPanel::offerRecreate() {
    // Without keys nothing was made from the old settings, so no question is asked.
    if (!instance_.settings().KeyFrames)
        return;
    if (host::askYesNo("SD Animation", "Changes will take effect when the motion keys are recreated.",
                       "Would you like to recreate motion keys now?") == 1)
        instance_.recreateMotionKeys();
}

int SdAnimPanel::changed(unsigned int id, int event) {
    if (event != KH_PANEL_EVENT_VALUE && event != KH_PANEL_EVENT_TRACK && event != KH_PANEL_EVENT_HIT)
        return KH_PANEL_REDRAW_NONE;
    SdAnimSettings &s = instance_.settings();
    host::FormPanel &p = *panel_;
    // Stores the control's value before the reread, because the frame is mapped from the settings.
    // The reread also drops the next frame held for blending.
    const auto reread = [&](std::int32_t &field) {
        field = p.getInt(id);
        instance_.animation().rereadCurrentFrame(host::hostMessages());
    };
    switch (id) {
    case File: {
        const std::string picked = p.getString(File);
        // An empty choice leaves the current file as it is.
        if (picked.empty())
            return KH_PANEL_REDRAW_NONE;
        const std::string relative = host::contentRelativePath(picked);
        instance_.setFile(relative.empty() ? picked : relative);
        // Read back from the settings, since a path refused by setFile leaves the old one in File,
        // and a file that opens brings its own range.
        p.setString(File, s.File.view());
        p.setInt(StartFrame, s.StartFrame);
        p.setInt(EndFrame, s.EndFrame);
        break;
    }
    case StartFrame: reread(s.StartFrame); break;
    case EndFrame: reread(s.EndFrame); break;
    case LockLast: reread(s.LockLast); break;
    case InvertSeq: reread(s.InvertSeq); break;
    case Offset: s.Offset = p.getInt(Offset); break;
    // No reread: while the lock is set readFrame refuses to read, so the loaded frame stays.
    case LockCurrent: s.LockCurrent = p.getInt(LockCurrent); break;
    // Both buttons return before offerRecreate, as they deal with the keys themselves.
    case CreateKeys: instance_.createMotionKeys(); return KH_PANEL_REDRAW_NONE;
    case DeleteKeys: instance_.deleteMotionKeys(); return KH_PANEL_REDRAW_NONE;
    default: return KH_PANEL_REDRAW_NONE;
    }
    offerRecreate();
    return KH_PANEL_REDRAW_ALL;
}

}  // namespace kestrano::sd
