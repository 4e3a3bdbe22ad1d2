/*
 * Shows one importer instance's settings in a host form and writes the user's changes back. The
 * form is built from a control list, filled from the settings and only then listened to. Each
 * change arrives with a control id, is stored in the instance's settings and, depending on what it
 * affects, rebuilds one or both frame caches, refreshes the particles, or waits for the next
 * update. The panel keeps no settings of its own: it works through a reference to the instance,
 * which has to outlive it.
 */
#include "particle_import/particle_import_panel.h"

#include <array>
#include <vector>

#include "host/content_path.h"
#include "host/envelopes.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "host/picked_path.h"
#include "host/setting_controls.h"
#include "hostapi/services.h"
#include "particle_import/particle_attributes.h"
#include "particle_import/particle_import_block.h"
#include "particle_import/particle_import_instance.h"
#include "particle_import/sequence_on_disk.h"
#include "particle_tools/particle_display_server.h"
#include "sequence/frame_format.h"
#include "sequence/sequence_path.h"
#include "sequence/sequence_type.h"

namespace kestrano::particle_import {
namespace {

// Ids up to `DamagedFrameInfo` count up from 1 to 19. They must stay below 100, where the
// attribute ids begin, because `changed` tells the two groups apart by range.
enum Control : unsigned int {
    FilePath = 1,
    Name,
    Padding,
    CacheMode,
    CacheCore,
    LevelOfDetail,
    // Holds the motion mode, stored as `motionBlurType`. The setting called `interpolation`
    // belongs to `ViewportInterpolation`.
    Interpolation,
    StartFrame,
    EndFrame,
    Offset,
    LockCurrent,
    LockLast,
    InvertSeq,
    Playback,
    EditEnvelope,
    ResetEnvelope,
    ViewportInterpolation,
    Display,
    DamagedFrameInfo,
    FirstAttribute = 100,  // attribute k: its mode at 100 + 2k, its value at 101 + 2k
};

constexpr const char *kNeedsFile = "Select a particle file sequence first!";
constexpr const char *kNeedsCore = "Value can be set only at Core Frame cache mode";
constexpr const char *kNeedsPlayback = "Select 'Playback Envelope' to set the animation via the Playback envelope.";
constexpr const char *kNeedsAdd = "Value can be set only at Add mode";
constexpr const char *kDisplayServer = particle_tools::ParticleDisplayServer::kName;

// The panel lists the vector attributes first (its "vector" tab), then the
// rest (its "scalar" tab), each in table order: panel position k shows row
// kPanelOrder[k].
constexpr std::array<std::size_t, kAttributeCount> panelOrder() {
    std::array<std::size_t, kAttributeCount> order{};
    std::size_t k = 0;
    // Two passes over the table keep the table order within each group: rows vector, scalar,
    // vector give the order 0, 2, 1.
    for (const bool vectors : {true, false})
        for (std::size_t r = 0; r < kAttributeCount; ++r)
            if ((kParticleAttributes[r].kind == AttributeKind::Vector) == vectors)
                order[k++] = r;
    return order;
}
constexpr std::array<std::size_t, kAttributeCount> kPanelOrder = panelOrder();

// Takes a panel position, not a table row. Ids, tabs, filling and changes all count in panel
// positions, so the attribute table should be reached through here.
const ParticleAttribute &panelAttribute(std::size_t k) { return kParticleAttributes[kPanelOrder[k]]; }

// Position 3, for example, has its mode at id 106 and its value at 107.
constexpr unsigned int modeId(std::size_t k) { return FirstAttribute + 2 * static_cast<unsigned int>(k); }
constexpr unsigned int valueId(std::size_t k) { return modeId(k) + 1; }

// The integer case falls out of the switch to the last return, which also answers for a kind
// outside the enumerators.
const char *valueControlType(AttributeKind kind) {
    switch (kind) {
    case AttributeKind::Vector: return "float3";
    case AttributeKind::Scalar: return "float";
    case AttributeKind::Integer: break;
    }
    return "integer";
}

// The label is left out when the type has no known format or the format's label is empty.
std::string nameWithType(const sequence::SequenceDescriptor &d) {
    std::string text(d.Name.view());
    const sequence::FrameFormat *format = sequence::frameFormatOfType(d.Type);
    if (format && !format->label.empty())
        text += " (" + std::string(format->label) + ")";
    return text;
}

void selectItem(KhItemId item) {
    const KhItemId items[] = {item};
    host::selectItems(items);
}

}  // namespace

// Returns null when the host cannot make the form. The attribute controls are appended in panel
// order after the fixed ones, two for each attribute.
std::unique_ptr<ParticleImportPanel> ParticleImportPanel::create(ParticleImportInstance &instance) {
    std::vector<host::FormControlDesc> controls = {
        {FilePath, "File Path", "sFileName"},
        {Name, "Name", "sInfo"},
        host::settingControl(Padding, kPaddingSetting, "iSliderText"),
        {CacheMode, "Cache Mode", "iPopChoice"},
        {CacheCore, "Cache Core", "integer"},
        {LevelOfDetail, "Level of Detail", "iSliderText"},
        {Interpolation, "Interpolation", "iPopChoice"},
        {StartFrame, "Start frame", "integer"},
        {EndFrame, "End frame", "integer"},
        {Offset, "Offset", "integer"},
        {LockCurrent, "Lock Current Frame", "iBoolean"},
        {LockLast, "Lock Last Frame", "iBoolean"},
        {InvertSeq, "Invert Sequence", "iBoolean"},
        {Playback, "Playback envelope", "iBoolean"},
        {EditEnvelope, "Edit...", "vButton"},
        {ResetEnvelope, "Reset", "vButton"},
        {ViewportInterpolation, "Viewport Interpolation", "iBoolean"},
        {Display, "Display...", "vButton"},
        {DamagedFrameInfo, "Damaged Frame", "sInfo"},
    };
    // Taken before the attributes are appended, so the first `setupCount` controls are exactly
    // those of the Setup tab.
    const std::size_t setupCount = controls.size();
    for (std::size_t k = 0; k < kAttributeCount; ++k) {
        const ParticleAttribute &a = panelAttribute(k);
        controls.push_back({modeId(k), a.label, "iPopChoice"});
        controls.push_back({valueId(k), "", valueControlType(a.kind)});
    }

    std::unique_ptr<ParticleImportPanel> self(new ParticleImportPanel(instance));
    self->panel_ = host::FormPanel::create("Voluxa Particle Import", controls);
    if (!self->panel_)
        return nullptr;
    host::FormPanel &p = *self->panel_;
    p.fileRequester(FilePath, "Voluxa Particle File", "*.bin;*.pxy", KH_REQUESTER_LOAD);
    host::settingRange(p, Padding, kPaddingSetting);
    p.intRange(LevelOfDetail, 0, 100, 1);
    // The chosen position is stored directly as the setting, so the labels in these three lists
    // must stay in the order of the mode values they stand for.
    static constexpr const char *kCacheModes[] = {"Current Frame", "Core Frames", "All Frames"};
    static constexpr const char *kMotionModes[] = {"None", "Deform", "Velocity"};
    static constexpr const char *kAttributeModes[] = {"Keep", "Add", "No"};
    p.choices(CacheMode, kCacheModes);
    p.choices(Interpolation, kMotionModes);

    // Indexed by attribute mode (Keep, Add, No) and by cache mode (Current,
    // Core, All Frames).
    static constexpr int kAddOnly[] = {0, 1, 0};
    static constexpr int kCoreOnly[] = {0, 1, 0};
    // Fails the build if Add or Core Frames moves to another value, which would make these tables
    // enable the wrong entry.
    static_assert(kAddOnly[kAttributeAdd] == 1 && kCoreOnly[kCacheCoreFrames] == 1);
    std::vector<unsigned int> setup, vectorTab, scalarTab;
    for (std::size_t i = 0; i < setupCount; ++i)
        setup.push_back(controls[i].id);
    for (std::size_t k = 0; k < kAttributeCount; ++k) {
        p.choices(modeId(k), kAttributeModes);
        const unsigned int value[] = {valueId(k)};
        p.enableWhen(modeId(k), value, kNeedsAdd, kAddOnly);
        for (unsigned int id : {modeId(k), valueId(k)})
            (panelAttribute(k).kind == AttributeKind::Vector ? vectorTab : scalarTab).push_back(id);
    }
    p.tab("Setup", setup);
    // Has no controls of its own; they sit in the two sub-tabs attached to it by name.
    p.tab("Particles", {});
    p.subTab("Particles", "vector", vectorTab);
    p.subTab("Particles", "scalar", scalarTab);
    static constexpr unsigned int kNeedFile[] = {Name, Padding};
    static constexpr unsigned int kNeedCore[] = {CacheCore};
    static constexpr unsigned int kNeedPlayback[] = {EditEnvelope, ResetEnvelope, ViewportInterpolation};
    p.enableWhen(FilePath, kNeedFile, kNeedsFile);
    p.enableWhen(CacheMode, kNeedCore, kNeedsCore, kCoreOnly);
    p.enableWhen(Playback, kNeedPlayback, kNeedsPlayback);
    // Filling comes before listening, so setting the initial values cannot reach `changed` and set
    // off rebuilds.
    self->fill();
    p.listen(*self);
    return self;
}

bool ParticleImportPanel::open() { return panel_ && panel_->open(); }

void ParticleImportPanel::showDamagedFrame() {
    if (panel_)
        panel_->setString(DamagedFrameInfo, instance_.lastDamagedText());
}

void ParticleImportPanel::fill() {
    const ParticleImportSettings &s = instance_.settings();
    const sequence::SequenceDescriptor &d = s.sequence;
    host::FormPanel &p = *panel_;
    p.setString(FilePath, d.File.view());
    p.setString(Name, nameWithType(d));
    p.setInt(Padding, d.Padding);
    p.setInt(CacheMode, s.cacheMode);
    p.setInt(CacheCore, d.Core);
    p.setInt(LevelOfDetail, d.LevelOfDetail);
    p.setInt(Interpolation, s.motionBlurType);
    p.setInt(StartFrame, d.StartFrame);
    p.setInt(EndFrame, d.EndFrame);
    p.setInt(Offset, d.Offset);
    p.setInt(LockCurrent, d.LockCurrent);
    p.setInt(LockLast, d.LockLast);
    p.setInt(InvertSeq, d.InvertSeq);
    p.setInt(Playback, s.playback);
    p.setInt(ViewportInterpolation, s.interpolation);
    p.setString(DamagedFrameInfo, instance_.lastDamagedText());
    // `slotOf` hands out pointers for writing, while the settings here are const. The slots
    // therefore point into this local copy, which lasts until the loop is done.
    AttributeSettings attributes = s.attributes;
    for (std::size_t k = 0; k < kAttributeCount; ++k) {
        const AttributeSlot a = slotOf(attributes, panelAttribute(k));
        p.setInt(modeId(k), *a.mode);
        switch (panelAttribute(k).kind) {
        case AttributeKind::Vector: {
            const double v[3] = {a.floats[0], a.floats[1], a.floats[2]};
            p.setVector(valueId(k), v);
            break;
        }
        case AttributeKind::Scalar: p.setFloat(valueId(k), *a.floats); break;
        case AttributeKind::Integer: p.setInt(valueId(k), *a.integer); break;
        }
    }
}

// Events other than a value change, a drag or a hit are ignored. What determines the frame data
// rebuilds the caches before refreshing, since the refresh fetches through them; settings that
// choose or place a frame only refresh. The return value tells the host whether to redraw.
int ParticleImportPanel::changed(unsigned int id, int event) {
    if (event != KH_PANEL_EVENT_VALUE && event != KH_PANEL_EVENT_TRACK && event != KH_PANEL_EVENT_HIT)
        return KH_PANEL_REDRAW_NONE;
    ParticleImportSettings &s = instance_.settings();
    sequence::SequenceDescriptor &d = s.sequence;
    host::FormPanel &p = *panel_;
    const auto refreshed = [&] {
        instance_.refresh();
        return kPanelRedrawRefreshed;
    };
    switch (id) {
    case FilePath:
        if (!pick(p.getString(FilePath)))
            return KH_PANEL_REDRAW_NONE;
        // An emptied path also gets here, because `pick` accepts it. There is then nothing to name
        // or scan, but the caches are still rebuilt and the particles refreshed, so the old
        // sequence disappears.
        if (d.File.nonEmpty()) {
            renameItem();
            scanSequenceRange(d);
            showRange();
        }
        instance_.rebuildCaches(true, true);
        return refreshed();
    case Padding:
        d.Padding = p.getInt(Padding);
        // The split depends on the digit count, so a new count can change the sequence name and
        // with it the item's name. The range is scanned again afterwards for the same reason.
        if (d.File.nonEmpty()) {
            sequence::splitSequencePath(d);
            p.setString(Name, d.Name.view());
            renameItem();
        }
        scanSequenceRange(d);
        showRange();
        instance_.rebuildCaches(true, true);
        return refreshed();
    // Cache mode and core size concern the primary cache alone; the neighbour cache does not use
    // the mode. The particles on show are left as they are.
    case CacheMode:
        s.cacheMode = p.getInt(CacheMode);
        instance_.rebuildCaches(true, false);
        return KH_PANEL_REDRAW_NONE;
    case CacheCore:
        d.Core = p.getInt(CacheCore);
        instance_.rebuildCaches(true, false);
        return KH_PANEL_REDRAW_NONE;
    case LevelOfDetail:
        d.LevelOfDetail = p.getInt(LevelOfDetail);
        instance_.rebuildCaches(true, true);
        return refreshed();
    case StartFrame: d.StartFrame = p.getInt(StartFrame); return refreshed();
    case EndFrame: d.EndFrame = p.getInt(EndFrame); return refreshed();
    case Offset: d.Offset = p.getInt(Offset); return refreshed();
    case InvertSeq: d.InvertSeq = p.getInt(InvertSeq); return refreshed();
    case LockLast: d.LockLast = p.getInt(LockLast); return refreshed();
    case Playback: s.playback = p.getInt(Playback); return refreshed();
    case ViewportInterpolation: s.interpolation = p.getInt(ViewportInterpolation); return refreshed();
    // The value is stored first because `refresh` does nothing while the lock is set. Locking
    // needs no refresh, as the shown frame simply stays; unlocking updates at once.
    case LockCurrent:
        d.LockCurrent = p.getInt(LockCurrent);
        if (d.LockCurrent != 0)
            return KH_PANEL_REDRAW_NONE;
        return refreshed();
    // Only stored; it takes effect at the next update.
    case Interpolation: s.motionBlurType = p.getInt(Interpolation); return KH_PANEL_REDRAW_NONE;
    case EditEnvelope: {
        host::editEnvelope(instance_.channelGroup(), instance_.playbackEnvelope());
        return KH_PANEL_REDRAW_NONE;
    }
    case ResetEnvelope: resetEnvelope(); return KH_PANEL_REDRAW_NONE;
    case Display: editDisplay(); return KH_PANEL_REDRAW_NONE;
    default: break;
    }
    // Id 107 gives k = (107 - 100) / 2 = 3; since `modeId(3)` is 106, it is the value control. The
    // upper bound is the first id past the last attribute. Edits are only stored here and used
    // when a frame is next applied.
    if (id >= FirstAttribute && id < modeId(kAttributeCount)) {
        const std::size_t k = (id - FirstAttribute) / 2;
        const AttributeSlot a = slotOf(s.attributes, panelAttribute(k));
        if (id == modeId(k)) {
            *a.mode = p.getInt(id);
        } else {
            switch (panelAttribute(k).kind) {
            case AttributeKind::Vector: {
                double v[3];
                p.getVector(id, v);
                // The form works in doubles and the settings in floats, so each component is
                // narrowed.
                for (int n = 0; n < 3; ++n)
                    a.floats[n] = static_cast<float>(v[n]);
                break;
            }
            case AttributeKind::Scalar: *a.floats = static_cast<float>(p.getFloat(id)); break;
            case AttributeKind::Integer: *a.integer = p.getInt(id); break;
            }
        }
    }
    return KH_PANEL_REDRAW_NONE;
}

// Returns false when the path is refused, with the control set back to the stored path and the
// settings untouched. An empty text is accepted and clears the file. A text without a separator
// counts as a file name whole, because `npos + 1` wraps to 0.
bool ParticleImportPanel::pick(const std::string &text) {
    sequence::SequenceDescriptor &d = instance_.settings().sequence;
    host::FormPanel &p = *panel_;
    if (text.empty()) {
        d.File = core::StringSetting{};
        return true;
    }
    if (text.size() > core::StringSetting::kMaxLength) {
        // A cut path would name another file.
        host::hostMessages().error("The selected path is too long.", "Paths may have at most 511 characters.");
        p.setString(FilePath, d.File.view());
        return false;
    }
    // The path itself is handed over, not sent; its file name gives the item's name, which is.
    if (!host::pickedPathFitsCommand("%s", text.substr(text.find_last_of("/\\") + 1))) {
        p.setString(FilePath, d.File.view());
        return false;
    }
    // Detection works on a probe that starts from the current type, so a failed attempt cannot
    // leave a half-changed descriptor behind. Only the type is taken over on success.
    sequence::SequenceDescriptor probe;
    probe.Type = d.Type;
    if (!sequence::detectParticleSequenceType(host::resolveContentPath(text), probe, host::hostMessages())) {
        p.setString(FilePath, d.File.view());
        return false;
    }
    d.Type = probe.Type;
    // An empty result means there is no content-relative form, and the path is then stored as it
    // was picked.
    const std::string relative = host::contentRelativePath(text);
    d.File = core::StringSetting{};
    d.File.assign(relative.empty() ? text : relative);
    p.setString(FilePath, d.File.view());
    // Digits are counted before the split, which uses them; the name is shown only after it.
    d.Padding = sequence::countFrameDigits(d.File.view());
    p.setInt(Padding, d.Padding);
    sequence::splitSequencePath(d);
    p.setString(Name, d.Name.view());
    return true;
}

void ParticleImportPanel::showRange() {
    const sequence::SequenceDescriptor &d = instance_.settings().sequence;
    panel_->setInt(StartFrame, d.StartFrame);
    panel_->setInt(EndFrame, d.EndFrame);
}

// The rename command carries no item, so the item is selected first and stays selected. A sequence
// named fluid gives VX_fluid. The record is told last, once the host has the new name. The
// sequence path must already be split, since the name comes from there.
void ParticleImportPanel::renameItem() {
    selectItem(instance_.item());
    host::issueCommand("Rename VX_%s", instance_.settings().sequence.Name.c_str());
    instance_.record().refreshItemName();
}

// Replaces the keys with a ramp from 0 at the start frame to 1 at the end frame. Frames 0 to 60 at
// 30 frames per second give keys at 0 and 2 seconds. Without an envelope or a usable frame rate it
// returns before removing a key, which also avoids dividing by zero.
void ParticleImportPanel::resetEnvelope() {
    KhEnvelope *envelope = instance_.playbackEnvelope();
    const double fps = sceneFramesPerSecond();
    if (envelope == nullptr || fps <= 0.0)
        return;
    // Stop should the host ever hand the same key back: never loop forever.
    KhEnvelopeKey *previous = nullptr;
    // Asks for the first key each time, because a destroyed key cannot be used to find the next.
    // `previous` is only compared, never followed.
    for (KhEnvelopeKey *key = host::nextEnvelopeKey(envelope, nullptr); key != nullptr && key != previous;
         key = host::nextEnvelopeKey(envelope, nullptr)) {
        host::destroyEnvelopeKey(envelope, key);
        previous = key;
    }
    const sequence::SequenceDescriptor &d = instance_.settings().sequence;
    host::createEnvelopeKey(envelope, d.StartFrame / fps, 0.0);
    host::createEnvelopeKey(envelope, d.EndFrame / fps, 1.0);
}

// An index of 0 or less means the display server is not on the item, so there is nothing to open
// and the selection is left alone.
void ParticleImportPanel::editDisplay() {
    const KhItemId item = instance_.item();
    const int index = host::serverIndexOnItem(item, KH_CLASS_CUSTOM_OBJECT_HANDLER, kDisplayServer);
    if (index <= 0)
        return;
    selectItem(item);
    host::issueCommand("EditServer %s %d", KH_CLASS_CUSTOM_OBJECT_HANDLER, index);
}

}  // namespace kestrano::particle_import
