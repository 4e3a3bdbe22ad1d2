/*
 * Builds the mesh importer's settings panel and writes what the user changes there into the
 * instance's settings. create lays out the controls, fills them from the settings and then starts
 * listening; from there events reach changed, which stores the value or, for a new file, goes
 * through pickFile. A change of file or digit count derives Dir, Name, the frame range and the
 * surface name anew, and showSequence brings the name and range back on screen. A refused path
 * leaves its setting alone, and the control is set back to it.
 */
#include "mesh/mesh_import_panel.h"

#include <optional>
#include <vector>

#include "host/content_path.h"
#include "host/host_messages.h"
#include "host/picked_path.h"
#include "host/setting_controls.h"
#include "mesh/mesh_import_block.h"
#include "mesh/mesh_import_instance.h"
#include "mesh/surface_save.h"
#include "sequence/sequence_path.h"
#include "sequence/sequence_type.h"

namespace kestrano::mesh {
namespace {

// The ids link a row of kControls to its value in fill and its case in changed. Name and
// DamagedFrameInfo are only shown, so changed has no case for them.
enum Control : unsigned int {
    FilePath = 39772,
    Name = 39773,
    Padding = 39774,
    ObjectFolder = 39775,
    BlurLength = 39776,
    StartFrame = 39780,
    EndFrame = 39781,
    Offset = 39782,
    InvertSeq = 39783,
    LockCurrent = 39784,
    CustomSurface = 39785,
    SurfaceFile = 39786,
    VelocityMode = 39787,
    Velocity = 39788,
    TextureMode = 39789,
    Texture = 39790,
    DamagedFrameInfo = 39791,
};

constexpr const char *kNeedsFile = "Select a mesh sequence first!";
constexpr const char *kNeedsCustom = "Check custom surface to select a surface file!";
constexpr const char *kNeedsAdd = "Value can be set only at Add mode";
constexpr std::int32_t kModeAdd = 1;

constexpr host::FormControlDesc kControls[] = {
    {FilePath, "File Path", "sFileName"},
    {Name, "Name", "sInfo"},
    host::settingControl(Padding, kPaddingSetting, "iSliderText"),
    {ObjectFolder, "Object Folder", "sFileName"},
    {CustomSurface, "Custom Surface", "iBoolean"},
    {SurfaceFile, "Surface File", "sFileName"},
    {BlurLength, "Blur Length", "float"},
    {StartFrame, "Start frame", "integer"},
    {EndFrame, "End frame", "integer"},
    {Offset, "Offset", "integer"},
    {LockCurrent, "Lock Current Frame", "iBoolean"},
    {InvertSeq, "Invert Sequence", "iBoolean"},
    {DamagedFrameInfo, "Damaged Frame", "sInfo"},
    {VelocityMode, "Velocity", "iPopChoice"},
    {Velocity, "", "float3"},
    {TextureMode, "Texture", "iPopChoice"},
    {Texture, "", "float3"},
};

// A path from the panel as stored: relative to the content folder. None for a
// path too long to store whole (a cut path would name another file).
std::optional<std::string> storedPath(const std::string &text) {
    // The length limit is checked on the form that is stored, so a long absolute path still passes
    // when its part below the content folder fits. With an empty relative form the text is kept as
    // it is.
    const std::string relative = host::contentRelativePath(text);
    const std::string &path = relative.empty() ? text : relative;
    if (path.size() > core::StringSetting::kMaxLength) {
        host::hostMessages().error("The selected path is too long.", "Paths may have at most 511 characters.");
        return std::nullopt;
    }
    return path;
}

// The folder part of a path: up to and including its last '/', else its last '\'.
std::string folderOf(std::string_view path) {
    // A '/' anywhere wins over a later '\': "a/b/f.bin" gives "a/b/", "a/b\f.bin" gives "a/", and
    // a bare "f.bin" gives an empty folder.
    std::size_t end = path.rfind('/');
    if (end == std::string_view::npos)
        end = path.rfind('\\');
    return end == std::string_view::npos ? std::string() : std::string(path.substr(0, end + 1));
}

}  // namespace

std::unique_ptr<MeshImportPanel> MeshImportPanel::create(MeshImportInstance &instance) {
    std::unique_ptr<MeshImportPanel> self(new MeshImportPanel(instance));
    self->panel_ = host::FormPanel::create("Voluxa Mesh Import", kControls);
    if (!self->panel_)
        return nullptr;
    host::FormPanel &p = *self->panel_;
    p.fileRequester(FilePath, "Voluxa Mesh File", "*.bin;*.lwo", KH_REQUESTER_LOAD);
    p.fileRequester(ObjectFolder, "Object Folder", "", KH_REQUESTER_FOLDER);
    p.fileRequester(SurfaceFile, "LW Surface File", "*.srf", KH_REQUESTER_LOAD);
    host::settingRange(p, Padding, kPaddingSetting);
    p.floatRange(BlurLength, 0.0, 100.0, 10.0);
    static constexpr const char *kModes[] = {"Keep", "Add", "No"};
    p.choices(VelocityMode, kModes);
    p.choices(TextureMode, kModes);
    static constexpr unsigned int kSetup[] = {FilePath,    Name,       Padding,         ObjectFolder, CustomSurface,
                                              SurfaceFile, BlurLength, StartFrame,      EndFrame,     Offset,
                                              LockCurrent, InvertSeq,  DamagedFrameInfo};
    static constexpr unsigned int kVertices[] = {VelocityMode, Velocity, TextureMode, Texture};
    p.tab("Setup", kSetup);
    p.tab("Vertices", kVertices);
    static constexpr unsigned int kNeedFile[] = {Name, Padding, ObjectFolder};
    static constexpr unsigned int kSurface[] = {SurfaceFile};
    static constexpr unsigned int kVelocity[] = {Velocity};
    static constexpr unsigned int kTexture[] = {Texture};
    // Indexed by vertex mode: Keep, Add, No.
    static constexpr int kAddOnly[] = {0, 1, 0};
    // kModes, kAddOnly and the stored mode numbers share one order, so moving Add means changing
    // them together; this check catches a table that no longer agrees with kModeAdd.
    static_assert(kAddOnly[kModeAdd] == 1);
    p.enableWhen(FilePath, kNeedFile, kNeedsFile);
    p.enableWhen(CustomSurface, kSurface, kNeedsCustom);
    p.enableWhen(VelocityMode, kVelocity, kNeedsAdd, kAddOnly);
    p.enableWhen(TextureMode, kTexture, kNeedsAdd, kAddOnly);
    // The controls are filled before listen, so that setting the first values cannot come back as
    // changes by the user.
    self->fill();
    p.listen(*self);
    return self;
}

void MeshImportPanel::fill() {
    const MeshImportSettings &s = instance_.settings();
    const sequence::SequenceDescriptor &d = s.sequence;
    host::FormPanel &p = *panel_;
    p.setString(FilePath, d.File.view());
    p.setString(Name, d.Name.view());
    p.setInt(Padding, d.Padding);
    p.setString(ObjectFolder, s.ObjDir.view());
    p.setInt(CustomSurface, s.CustomSurface);
    // The Surface File control shows SurfacePath, the custom file. The setting called SurfaceFile
    // holds the name for the instance's own surface file and has no control.
    p.setString(SurfaceFile, s.SurfacePath.view());
    p.setFloat(BlurLength, s.BlurLength);
    p.setInt(StartFrame, d.StartFrame);
    p.setInt(EndFrame, d.EndFrame);
    p.setInt(Offset, d.Offset);
    p.setInt(LockCurrent, d.LockCurrent);
    p.setInt(InvertSeq, d.InvertSeq);
    p.setInt(VelocityMode, s.VelocityMode);
    const double velocity[3] = {s.Velocity[0], s.Velocity[1], s.Velocity[2]};
    p.setVector(Velocity, velocity);
    p.setInt(TextureMode, s.TextureMode);
    const double texture[3] = {s.Texture[0], s.Texture[1], s.Texture[2]};
    p.setVector(Texture, texture);
    p.setString(DamagedFrameInfo, instance_.lastDamagedText());
}

void MeshImportPanel::showDamagedFrame() {
    if (panel_)
        panel_->setString(DamagedFrameInfo, instance_.lastDamagedText());
}

void MeshImportPanel::showSequence() {
    const sequence::SequenceDescriptor &d = instance_.settings().sequence;
    host::FormPanel &p = *panel_;
    p.setString(Name, d.Name.view());
    p.setInt(StartFrame, d.StartFrame);
    p.setInt(EndFrame, d.EndFrame);
}

void MeshImportPanel::pickFile(const std::string &text) {
    MeshImportSettings &s = instance_.settings();
    sequence::SequenceDescriptor &d = s.sequence;
    host::FormPanel &p = *panel_;
    // Detection writes into a probe, so a refused file leaves the current descriptor untouched.
    // The probe starts from the current Type rather than its own default.
    sequence::SequenceDescriptor probe;
    probe.Type = d.Type;
    const std::optional<std::string> path = text.empty() ? std::nullopt : storedPath(text);
    // Its frames are shown by naming them in commands.
    if (!path || !host::pickedPathFitsCommand("ReplaceWithObject %s", text) ||
        !sequence::detectMeshSequenceType(host::resolveContentPath(text), probe, host::hostMessages())) {
        // The previous sequence stays, and so does what the panel shows of it.
        p.setString(FilePath, d.File.view());
        return;
    }
    d.Type = probe.Type;
    d.File = core::StringSetting{};
    d.File.assign(*path);
    p.setString(FilePath, d.File.view());
    // Order matters from here: the digit count is read from the new File, the split uses it to
    // find Dir and Name, and the scan looks in Dir.
    d.Padding = sequence::countFrameDigits(d.File.view());
    p.setInt(Padding, d.Padding);
    sequence::splitSequencePath(d);
    // Only an empty object folder follows the picked file; a folder chosen earlier stays.
    if (!s.ObjDir.nonEmpty()) {
        s.ObjDir.assign(folderOf(d.File.view()));
        p.setString(ObjectFolder, s.ObjDir.view());
    }
    scanMeshSequenceRange(d);
    // The own surface file is named after the sequence, so a new Name means a new file name.
    s.SurfaceFile.clear();
    s.SurfaceFile.assign(d.Name.view());
    instance_.forgetDamage();
    showSequence();
}

int MeshImportPanel::changed(unsigned int id, int event) {
    if (event != KH_PANEL_EVENT_VALUE && event != KH_PANEL_EVENT_TRACK && event != KH_PANEL_EVENT_HIT)
        return 0;
    MeshImportSettings &s = instance_.settings();
    sequence::SequenceDescriptor &d = s.sequence;
    host::FormPanel &p = *panel_;
    switch (id) {
    case FilePath: {
        const std::string text = p.getString(FilePath);
        // Clearing the field does not clear the sequence: the stored path is put back.
        if (text.empty()) {
            p.setString(FilePath, d.File.view());
            break;
        }
        pickFile(text);
        break;
    }
    case Padding:
        d.Padding = p.getInt(Padding);
        // Another digit count moves the border between name and frame number, so the derived
        // values are renewed. Without a file only the number is stored.
        if (d.File.isSet()) {
            sequence::splitSequencePath(d);
            scanMeshSequenceRange(d);
            s.SurfaceFile.clear();
            s.SurfaceFile.assign(d.Name.view());
            instance_.forgetDamage();
            showSequence();
        }
        break;
    case ObjectFolder: {
        const std::string text = p.getString(ObjectFolder);
        if (text.empty())
            break;
        // The folder is taken only when it can be stored whole and also passes
        // pickedFolderFitsSurfaceSave; either way the control then shows what is stored.
        if (const std::optional<std::string> path = storedPath(text);
            path && pickedFolderFitsSurfaceSave(text, s.SurfaceFile.view()))
            s.ObjDir.assign(*path);
        p.setString(ObjectFolder, s.ObjDir.view());
        break;
    }
    case SurfaceFile: {
        const std::string text = p.getString(SurfaceFile);
        // An empty text removes the custom file, while one too long to store keeps the previous
        // one.
        if (text.empty()) {
            s.SurfacePath.clear();
        } else if (const std::optional<std::string> path = storedPath(text)) {
            s.SurfacePath.clear();
            s.SurfacePath.assign(*path);
        }
        p.setString(SurfaceFile, s.SurfacePath.view());
        // A surface file is handed over only when a frame is applied, so the shown frame is
        // forgotten and the next newTime applies it again.
        instance_.forgetShownFrame();
        break;
    }
    // The settings from here to TextureMode are stored and nothing more; they count from the next
    // time they are read, so the mesh on screen stays until then.
    case BlurLength: s.BlurLength = p.getFloat(BlurLength); break;
    case StartFrame: d.StartFrame = p.getInt(StartFrame); break;
    case EndFrame: d.EndFrame = p.getInt(EndFrame); break;
    case Offset: d.Offset = p.getInt(Offset); break;
    case InvertSeq: d.InvertSeq = p.getInt(InvertSeq); break;
    case LockCurrent: d.LockCurrent = p.getInt(LockCurrent); break;
    case CustomSurface: s.CustomSurface = p.getInt(CustomSurface); break;
    case VelocityMode: s.VelocityMode = p.getInt(VelocityMode); break;
    case TextureMode: s.TextureMode = p.getInt(TextureMode); break;
    case Velocity:
    case Texture: {
        double v[3];
        p.getVector(id, v);
        // Both vectors share this case: the id picks the array, and the panel's doubles are
        // narrowed to the floats the settings hold.
        float *out = id == Velocity ? s.Velocity : s.Texture;
        for (int k = 0; k < 3; ++k)
            out[k] = static_cast<float>(v[k]);
        break;
    }
    default: break;
    }
    return 0;
}

}  // namespace kestrano::mesh
