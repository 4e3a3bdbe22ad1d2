// The three exports' runs through the headless host, as the artist starts
// them with "Export" on their tabs: a particle system of 100,000 particles,
// a 400 × 125 grid of quads (100,000 triangles) and ten objects of 10,000
// points each in Vertex mode with the camera, over 10 frames a run. Items
// are frames, so the time per frame is 1 / items_per_second. The module is
// KESTRANO_BENCH_MODULE when set, else the one built with this program, so
// that one program times two builds' modules side by side.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "headless/host.h"
#include "headless/item_numbers.h"
#include "headless/states.h"

namespace {

using namespace kestrano;
namespace fs = std::filesystem;

// Both the block that openTab loads (frames 1 to kFrames in steps of 1) and the item count in
// timeRuns use this number, so the frames run and the frames counted stay equal.
constexpr int kFrames = 10;

// A variable that is set but empty counts as not set, because its first character is tested as
// well. The string from getenv belongs to the environment and must not be freed.
const char *modulePath() {
    const char *chosen = std::getenv("KESTRANO_BENCH_MODULE");
    return chosen && *chosen ? chosen : KESTRANO_MODULE_PATH;
}

// Gives lower-case digits with no 0x in front, the form the "Item" and "Camera" keys below are
// written in: number 255 becomes "ff". A 32-bit number needs at most 8 digits and the closing
// zero, so 16 characters are enough.
std::string hex(KhItemId id) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(headless::itemNumber(id)));
    return text;
}

// An empty directory for one benchmark's output. Its name is fixed, so only one Folder may be
// alive at a time: a second would wipe the first one's files. Each benchmark declares it before
// the host, so the host is destroyed first and the directory after it.
class Folder {
public:
    Folder() {
        std::error_code ignored;
        path_ = fs::temp_directory_path(ignored) / "kestrano_bench_export_run";
        // Clears what a run that ended before its destructor may have left, so that old files do
        // not mix with the new run's.
        fs::remove_all(path_, ignored);
        fs::create_directories(path_, ignored);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string dir() const { return path_.generic_string(); }

private:
    fs::path path_;
};

// The manager on `tab` with the tab's block keys loaded, as a scene gives them.
headless::ClassicPanelModel *openTab(headless::Host &host, const char *tab, const char *tag,
                                     const std::vector<std::string> &keys) {
    // The handler has to be applied before it can be edited, and the panel is asked for after
    // that. A missing panel or tab gives nullptr, which the benchmarks turn into a skipped run
    // with an error.
    host.runCommand("ApplyServer MasterHandler RERevezuv");
    host.runCommand("EditServer MasterHandler 1");
    headless::ClassicPanelModel *panel = host.classicPanels().openPanel();
    if (!panel || panel->chooseTab(tab) != headless::ClickResult::Applied)
        return nullptr;
    // Three opening lines are balanced by the three "End" lines after the keys. For the particle
    // tab the middle reads "Dir ...", "Name rain", "StartFrame 1", "EndFrame 10", "IncFrame 1".
    std::vector<std::string> lines = {"RERevezuv", tag, tag};
    lines.insert(lines.end(), keys.begin(), keys.end());
    lines.insert(lines.end(),
                 {"StartFrame 1", "EndFrame " + std::to_string(kFrames), "IncFrame 1", "End", "End", "End"});
    headless::LineLoadState state(lines);
    // Takes the first master in the list, which relies on the host being fresh, with the handler
    // applied above as its first one.
    const headless::MasterServer &manager = host.masters().masters().front();
    manager.funcs.inst->load(manager.instance, state.state());
    panel->chooseTab(tab);
    return panel;
}

// One press is one iteration and covers a whole run of kFrames frames. A press that fails ends the
// benchmark before any items are set.
void timeRuns(benchmark::State &state, headless::Host &host, const std::function<bool()> &press) {
    for (auto _ : state) {
        if (!press()) {
            state.SkipWithError("Export did not run");
            return;
        }
        // Emptying the messages and the command log keeps them from growing from run to run, and
        // the pause keeps that work out of the measured time.
        state.PauseTiming();
        host.messages().clear();
        host.commands().clearLog();
        state.ResumeTiming();
    }
    // 7 iterations, for example, count as 70 items.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFrames);
}

void BM_ParticleExportRun(benchmark::State &state) {
    const Folder folder;
    headless::Host host;
    host.loadModule(modulePath());
    const KhItemId item = host.scene().addObject("Rain");
    KhParticleService *ps = host.particles().service();
    KhParticleSystem *system = ps->create(KH_PARTICLE_POSITION | KH_PARTICLE_VELOCITY, KH_PARTICLE_TYPE_POINT);
    ps->attach(system, item);
    KhParticleBuffer *position = ps->buffer(system, KH_PARTICLE_POSITION);
    // Integer division lays the particles out in 1,000 rows of 100: particle 12,345 lands at (45,
    // 123, 0).
    for (int i = 0; i < 100'000; ++i) {
        const int at = ps->addParticle(system);
        float p[3] = {static_cast<float>(i % 100), static_cast<float>(i / 100), 0.0f};
        ps->setParticle(position, at, p);
    }
    headless::ClassicPanelModel *panel =
        openTab(host, "Particle Export", "VX_ParticleExport", {"Dir " + folder.dir(), "Name rain"});
    // A null form stands for a missing panel as well as for a missing form, so the one check below
    // covers both.
    headless::FormPanelModel *form = panel ? panel->formWith("Export vertices of ") : nullptr;
    if (!form) {
        state.SkipWithError("no Particle Export tab");
        return;
    }
    timeRuns(state, host, [&] { return form->press("Export") == headless::PanelAction::Applied; });
}

void BM_MeshExportRun(benchmark::State &state) {
    const Folder folder;
    headless::Host host;
    host.loadModule(modulePath());
    constexpr int kColumns = 400, kRows = 125;
    headless::ObjectGeometry g;
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kColumns; ++c)
            g.points.push_back({static_cast<float>(c), static_cast<float>(r), 0.0f});
    // A row has one point more than it has quads, hence kColumns + 1: at(1, 0) is 401 and at(2, 3)
    // is 805. The loops above push the points in this same order.
    const auto at = [](int r, int c) { return static_cast<std::uint32_t>(r * (kColumns + 1) + c); };
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            headless::PolygonModel p;
            // The corners go round the quad, not across it: the first quad is 0, 1, 402, 401.
            p.points = {at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)};
            g.polygons.push_back(p);
        }
    const KhItemId item = host.scene().addObject("Grid");
    host.objects().setGeometry(item, g);
    headless::ClassicPanelModel *panel =
        openTab(host, "Mesh Export", "VX_MeshExport", {"Item " + hex(item), "Dir " + folder.dir(), "Name grid"});
    headless::FormPanelModel *form = panel ? panel->formWith("Recalculate") : nullptr;
    if (!form) {
        state.SkipWithError("no Mesh Export tab");
        return;
    }
    timeRuns(state, host, [&] { return form->press("Export") == headless::PanelAction::Applied; });
}

void BM_SdExportRun(benchmark::State &state) {
    const Folder folder;
    headless::Host host;
    host.loadModule(modulePath());
    const KhItemId camera = host.scene().addCamera("Camera");
    // Each object is a 100 × 100 layer of points at its own depth with a single triangle, so the
    // points and not the polygons make up the work.
    for (int o = 0; o < 10; ++o) {
        headless::ObjectGeometry g;
        for (int i = 0; i < 10'000; ++i)
            g.points.push_back({static_cast<float>(i % 100), static_cast<float>(i / 100), static_cast<float>(o)});
        headless::PolygonModel p;
        p.points = {0, 1, 2};
        g.polygons.push_back(p);
        host.objects().setGeometry(host.scene().addObject("Part" + std::to_string(o)), g);
    }
    headless::ClassicPanelModel *panel = openTab(
        host, "SD Export", "VX_SDExport", {"File " + folder.dir() + "/parts.sd", "AddCam 1", "Camera " + hex(camera)});
    // The objects must be in the scene before this press, and the list must be filled before its
    // rows are clicked below.
    if (!panel || panel->press("Add All") != headless::ClickResult::Applied) {
        state.SkipWithError("no SD Export tab");
        return;
    }
    for (int row = 0; row < 10; ++row)
        panel->clickList("Objects", row, 0);  // Vertex mode: every point every frame
    timeRuns(state, host, [&] { return panel->press("Export") == headless::ClickResult::Applied; });
}

}  // namespace

// The time shown is for a whole run: 50 ms here means 5 ms a frame.
BENCHMARK(BM_ParticleExportRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshExportRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdExportRun)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
