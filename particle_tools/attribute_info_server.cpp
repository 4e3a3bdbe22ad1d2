/*
 * Shows a panel in which the user picks a particle file sequence, has the smallest and largest
 * attribute values over a frame range calculated, and exports them as text. The run method creates
 * one tool object, which owns the panel and deletes itself when the panel closes. Panel events
 * arrive in changed(), which updates the tool's members or starts a calculation or export; the
 * show methods then copy the members back to the fields. Picking a file or changing the padding
 * rescans the sequence, which resets the frame range and marks the results as not yet read.
 */
#include "particle_tools/attribute_info_server.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "core/path_problem.h"
#include "core/path_text.h"
#include "core/string_setting.h"
#include "host/form_panel.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "host/interface_info.h"
#include "host/server_activation.h"
#include "particle_tools/attribute_report.h"
#include "particle_tools/particle_attribute_stats.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_format.h"
#include "sequence/frame_range.h"
#include "sequence/particle_bin.h"
#include "sequence/sequence_descriptor.h"
#include "sequence/sequence_path.h"

namespace kestrano::particle_tools {
namespace {

// The values are the panel's control ids. FirstResult has to stay last, because the ids from 9
// upward are computed from it and a later entry would collide with them.
enum Control : unsigned int {
    FilePath = 1,
    Name,
    Padding,
    StartFrame,
    EndFrame,
    Calculate,
    ReportPath,
    Export,
    FirstResult,  // the result fields follow in panel order
};

// The order is a contract with showResults(): minimum and maximum for each axis, then for the
// length. The labels carry no ids, so a swapped pair would show values under the wrong name.
constexpr std::array<const char *, 8> kVelocityLabels = {"Velocity X Min", "Velocity X Max", "Velocity Y Min",
                                                         "Velocity Y Max", "Velocity Z Min", "Velocity Z Max",
                                                         "Velocity Min",   "Velocity Max"};
constexpr std::array<const char *, 8> kForceLabels = {"Force X Min", "Force X Max", "Force Y Min", "Force Y Max",
                                                      "Force Z Min", "Force Z Max", "Force Min",   "Force Max"};
constexpr std::array<const char *, 8> kVorticityLabels = {"Vorticity X Min", "Vorticity X Max", "Vorticity Y Min",
                                                          "Vorticity Y Max", "Vorticity Z Min", "Vorticity Z Max",
                                                          "Vorticity Min",   "Vorticity Max"};
// The two neighbor counts come first because openPanel() makes the first two fields integers. The
// remaining pairs follow the order of the scalars array in showResults().
constexpr std::array<const char *, 14> kScalarLabels = {
    "Neighbor Min", "Neighbor Max", "Age Min",      "Age Max",  "Viscosity Min", "Viscosity Max",   "Density Min",
    "Density Max",  "Pressure Min", "Pressure Max", "Mass Min", "Mass Max",      "Temperature Min", "Temperature Max"};

// Each block starts where the previous one ends: velocity 9 to 16, force 17 to 24, vorticity 25 to
// 32, scalars 33 to 46, so kResultEnd is 47.
constexpr unsigned int kVelocityFirst = FirstResult;
constexpr unsigned int kForceFirst = kVelocityFirst + 8;
constexpr unsigned int kVorticityFirst = kForceFirst + 8;
constexpr unsigned int kScalarFirst = kVorticityFirst + 8;
constexpr unsigned int kResultEnd = kScalarFirst + 14;

constexpr const char *kTooLongPath = "The selected path is too long.";
// The number has to agree with core::StringSetting::kCapacity, as paths of that size or longer are
// refused.
constexpr const char *kTooLongPathDetail = "Paths may have at most 511 characters.";

/// One run of the command: its settings, results and panel.
class AttributeInfoTool final : public host::FormPanelListener {
public:
    AttributeInfoTool() {
        sequence_.Type = 0;
        sequence_.File.createEmpty();
        sequence_.Dir.createEmpty();
        sequence_.Name.createEmpty();
        sequence_.Padding = 1;
        startFrame_ = 0;
        endFrame_ = 60;
        // The host fills local variables, so the range of 0 to 60 set above stays in force when
        // the call fails.
        if (int start = 0, end = 60; host::previewRange(start, end)) {
            startFrame_ = start;
            endFrame_ = end;
        }
    }

    /// Builds and opens the panel; false when the host could not show one.
    bool openPanel();

    int changed(unsigned int id, int event) override;
    // Requires a tool made with new and released from its unique_ptr. The panel goes with it, so
    // nothing may use the tool after this call.
    void closed() override { delete this; }

private:
    void pickFile(const std::string &path);
    void rescan();
    void calculate();
    void exportReport();
    void showSequence();
    void showResults();
    /// "path: reason" when the picked frame cannot be read as a particle frame.
    std::optional<std::string> sequenceProblem() const;

    ParticleAttributeStats stats_;
    /// Whether a calculation has read a frame of the sequence picked now.
    bool readAny_ = false;
    // The range to calculate, kept apart from the range in sequence_ so that typed frames do not
    // alter what the scan found. The next rescan() overwrites both.
    std::int32_t startFrame_;
    std::int32_t endFrame_;
    core::StringSetting reportPath_;
    // Null until openPanel() has created it; the other methods use it without a test, so they may
    // run only after that.
    std::unique_ptr<host::FormPanel> panel_;
    sequence::SequenceDescriptor sequence_{};
};

// Controls must be described before the panel is created, and the fields are filled from the
// members before it opens. On false the caller still owns the tool and has to delete it.
bool AttributeInfoTool::openPanel() {
    std::vector<host::FormControlDesc> controls = {
        {FilePath, "File Path", "sFileName"},       {Name, "Name", "sInfo"},
        {Padding, "Padding", "iSliderText"},        {StartFrame, "Start Frame", "integer"},
        {EndFrame, "End Frame", "integer"},         {Calculate, "Calculate Min / Max", "vButton"},
        {ReportPath, "TXT File Path", "sFileName"}, {Export, "Export to TXT", "vButton"},
    };
    // The first integerCount fields become integers and the rest floats. This has to match the
    // setInt and setFloat calls in showResults().
    const auto addResults = [&](unsigned int first, const auto &labels, unsigned int integerCount) {
        for (unsigned int i = 0; i < labels.size(); ++i)
            controls.push_back({first + i, labels[i], i < integerCount ? "integer" : "float", true});
    };
    addResults(kVelocityFirst, kVelocityLabels, 0);
    addResults(kForceFirst, kForceLabels, 0);
    addResults(kVorticityFirst, kVorticityLabels, 0);
    addResults(kScalarFirst, kScalarLabels, 2);

    panel_ = host::FormPanel::create("Voluxa Particle Attribute Info", controls);
    if (!panel_)
        return false;
    panel_->fileRequester(FilePath, "Voluxa Particle File", "*.bin;*.pxy", KH_REQUESTER_LOAD);
    panel_->fileRequester(ReportPath, "TXT File Path", "*.txt", KH_REQUESTER_SAVE);
    panel_->intRange(Padding, 1, 10, 1);
    // Works from a first id and a count, which relies on each block of result ids having no gaps.
    const auto tabOf = [&](const char *name, unsigned int first, unsigned int count) {
        std::vector<unsigned int> ids;
        for (unsigned int i = 0; i < count; ++i)
            ids.push_back(first + i);
        panel_->tab(name, ids);
    };
    tabOf("Velocity", kVelocityFirst, 8);
    tabOf("Force", kForceFirst, 8);
    tabOf("Vorticity", kVorticityFirst, 8);
    tabOf("Scalar", kScalarFirst, 14);
    static constexpr unsigned int kNeedFile[] = {Name, Padding};
    static constexpr unsigned int kNeedReport[] = {Export};
    panel_->enableWhen(FilePath, kNeedFile, "Select a particle file sequence first!");
    panel_->enableWhen(ReportPath, kNeedReport, "Select a .txt file first!");
    panel_->listen(*this);

    panel_->setString(FilePath, sequence_.File.view());
    showSequence();
    panel_->setString(ReportPath, reportPath_.view());
    showResults();
    return panel_->open();
}

int AttributeInfoTool::changed(unsigned int id, int event) {
    // Other panel events are ignored, so the code below runs just for a new value, a drag or a
    // button press.
    if (event != KH_PANEL_EVENT_VALUE && event != KH_PANEL_EVENT_TRACK && event != KH_PANEL_EVENT_HIT)
        return KH_PANEL_REDRAW_NONE;
    switch (id) {
    case FilePath: pickFile(panel_->getString(FilePath)); break;
    case Padding:
        // The padding is part of the descriptor that the path split and the range scan work on, so
        // both run again. This also replaces start and end frames the user has typed.
        sequence_.Padding = panel_->getInt(Padding);
        rescan();
        break;
    case StartFrame: startFrame_ = panel_->getInt(StartFrame); break;
    case EndFrame: endFrame_ = panel_->getInt(EndFrame); break;
    case ReportPath: {
        std::string path = panel_->getString(ReportPath);
        if (path.empty()) {
            reportPath_.clear();
        } else {
            // The extension is added before the length test because it counts toward the limit:
            // with 511 characters allowed, a path of 507 without it still fits, while one of 508
            // grows to 512 and is refused.
            if (!core::endsWithIgnoreCase(path, ".txt"))
                path += ".txt";
            if (path.size() >= core::StringSetting::kCapacity) {
                host::hostMessages().error(kTooLongPath, kTooLongPathDetail);
            } else {
                reportPath_.assign(path);
            }
        }
        // Shows the stored path rather than the typed one: the added extension becomes visible,
        // and after a refusal the earlier path returns.
        panel_->setString(ReportPath, reportPath_.view());
        break;
    }
    case Calculate: calculate(); break;
    case Export: exportReport(); break;
    default: break;
    }
    return KH_PANEL_REDRAW_NONE;
}

// A refused path leaves sequence_ as it was and puts the earlier path back in the field. The
// descriptor changes just for an empty path, which clears its names, and for one that passes both
// tests.
void AttributeInfoTool::pickFile(const std::string &path) {
    if (path.empty()) {
        sequence_.File.clear();
        sequence_.Dir.clear();
        sequence_.Name.clear();
        panel_->setString(Name, "");
        return;
    }
    // An empty result means the path lacks the extension of the particle bin format. The
    // requester's file pattern does not replace this test, since the field's text is what gets
    // read.
    if (sequence::frameFormatOfType(sequence::ParticleBin)->extensionOf(path).empty()) {
        host::hostMessages().warning("Only .bin particle file sequence can be imported!");
        panel_->setString(FilePath, sequence_.File.view());
        return;
    }
    if (path.size() >= core::StringSetting::kCapacity) {
        // A cut path would name another file.
        host::hostMessages().error(kTooLongPath, kTooLongPathDetail);
        panel_->setString(FilePath, sequence_.File.view());
        return;
    }
    sequence_.File.assign(path);
    // Has to precede rescan(), which reads the padding; a count left from the previous file would
    // be applied to the new name.
    sequence_.Padding = sequence::countFrameDigits(sequence_.File.view());
    rescan();
}

void AttributeInfoTool::rescan() {
    // The statistics still held belong to the earlier sequence or padding, so an export must check
    // the new one until a calculation has read a frame.
    readAny_ = false;
    // The split comes first so that the scan works on the parts of the current path and not on
    // those of the previous one.
    sequence::splitSequencePath(sequence_);
    sequence::scanFrameRange(sequence_);
    startFrame_ = sequence_.StartFrame;
    endFrame_ = sequence_.EndFrame;
    showSequence();
}

void AttributeInfoTool::showSequence() {
    panel_->setString(Name, sequence_.Name.view());
    panel_->setInt(Padding, sequence_.Padding);
    panel_->setInt(StartFrame, startFrame_);
    panel_->setInt(EndFrame, endFrame_);
}

// A message appears only when no frame was read and the picked file itself has a problem. If that
// file is readable, for example when the chosen range contains no frames, the fields are refreshed
// without a message.
void AttributeInfoTool::calculate() {
    if (calculateAttributeStats(sequence_, startFrame_, endFrame_, stats_) > 0)
        readAny_ = true;
    else if (const std::optional<std::string> problem = sequenceProblem())
        host::hostMessages().error("No frame of the sequence could be read.", *problem);
    showResults();
}

// Examines the picked file alone, not the other frames of the range. Null means either that no
// file is picked or that the file reads well, so callers cannot tell these two apart from the
// result.
std::optional<std::string> AttributeInfoTool::sequenceProblem() const {
    if (!sequence_.File.nonEmpty())
        return std::nullopt;
    const std::string picked(sequence_.File.view());
    std::string reason = core::fileReadProblem(picked);
    // A problem with opening the file takes precedence; the contents are examined only when there
    // is none.
    if (reason.empty()) {
        // The callback does nothing because the records themselves are not needed here, just
        // whether the scan succeeds or which fault it reports.
        const auto header =
            sequence::scanParticleBinRecords(picked, [](const unsigned char *, std::size_t, std::size_t) {});
        if (header)
            return std::nullopt;
        reason = header.fault().describe();
    }
    return picked + ": " + reason;
}

// Writes the fields by computed id. For force, which starts at 17, the Y axis goes to 17 + 2 * 1 =
// 19 and 20, and the length to 23 and 24.
void AttributeInfoTool::showResults() {
    const auto showVector = [&](unsigned int first, const VectorRange &r) {
        for (int axis = 0; axis < 3; ++axis) {
            panel_->setFloat(first + 2 * axis, r.min[axis]);
            panel_->setFloat(first + 2 * axis + 1, r.max[axis]);
        }
        panel_->setFloat(first + 6, r.lengthMin);
        panel_->setFloat(first + 7, r.lengthMax);
    };
    showVector(kVelocityFirst, stats_.velocity);
    showVector(kForceFirst, stats_.force);
    showVector(kVorticityFirst, stats_.vorticity);
    panel_->setInt(kScalarFirst, stats_.neighbors.min);
    panel_->setInt(kScalarFirst + 1, stats_.neighbors.max);
    const ScalarRange<float> *scalars[] = {&stats_.age,      &stats_.viscosity, &stats_.density,
                                           &stats_.pressure, &stats_.mass,      &stats_.temperature};
    // Skips the two neighbor fields, so the six pairs fill ids 35 to 46. The array order above
    // must follow kScalarLabels.
    unsigned int id = kScalarFirst + 2;
    for (const ScalarRange<float> *range : scalars) {
        panel_->setFloat(id++, range->min);
        panel_->setFloat(id++, range->max);
    }
    // Stops the build when the size of the scalar block changes, as the writes above must then
    // change too.
    static_assert(kResultEnd == kScalarFirst + 14);
}

void AttributeInfoTool::exportReport() {
    // A report of a sequence that could not be read would give zeros as its extremes.
    if (!readAny_) {
        if (const std::optional<std::string> problem = sequenceProblem()) {
            host::hostMessages().error("No report was written: the sequence could not be read.", *problem);
            return;
        }
    }
    const std::string path(reportPath_.view());
    const std::string text = formatAttributeReport(sequence_.Name.view(), startFrame_, endFrame_, stats_);
    if (!writeAttributeReport(path, text))
        host::hostMessages().error("Could not open txt file: ", path);
}

}  // namespace

void AttributeInfoServer::run(const KhLayoutGeneric &) {
    auto tool = std::make_unique<AttributeInfoTool>();
    // From here the tool lives until the host closes its panel.
    if (tool->openPanel())
        tool.release();
}

}  // namespace kestrano::particle_tools

// The explicit instantiation makes the compiler emit the activation code for this server here,
// although nothing else in the file uses it.
template struct kestrano::host::ServerActivation<kestrano::host::LayoutGenericClass,
                                                 kestrano::particle_tools::AttributeInfoServer>;
