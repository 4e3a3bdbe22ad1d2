// Times a scene load with 5,000 objects and the plug-in manager (its SD Export
// tab listing every object), through the headless host, for each module file
// given, interleaved round by round so that the machine's noise falls on all
// of them. The same scene without the manager is timed too: the difference is
// the manager's share. Prints the medians side by side and the ratio of each
// module to the first.
//
// Usage: kestrano_bench_manager_load ROUNDS MODULE...

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/object_geometry.h"
#include "headless/polygon_list.h"

namespace {

namespace fs = std::filesystem;
using kestrano::headless::ClickResult;
using kestrano::headless::Host;

constexpr int kObjects = 5000;

void build(Host &host) {
    for (int i = 0; i < kObjects; ++i) {
        const KhItemId item = host.scene().addObject("Object" + std::to_string(i));
        kestrano::headless::ObjectGeometry g;
        g.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const std::uint32_t corners[] = {0, 1, 2};
        g.polygons.add(kestrano::headless::fourccCode("FACE"), corners, 3);
        host.objects().setGeometry(item, std::move(g));
    }
}

/// The two scenes, written through the first module.
bool writeScenes(const std::string &module, const fs::path &withManager, const fs::path &without) {
    Host host;
    host.loadModule(module);
    build(host);
    host.saveScene(without.generic_string());
    if (host.runCommand("ApplyServer MasterHandler RERevezuv") != KH_COMMAND_OK ||
        host.runCommand("EditServer MasterHandler 1") != KH_COMMAND_OK)
        return false;
    kestrano::headless::ClassicPanelModel *panel = host.classicPanels().openPanel();
    if (!panel || panel->chooseTab("SD Export") != ClickResult::Applied ||
        panel->press("Add All") != ClickResult::Applied)
        return false;
    host.saveScene(withManager.generic_string());
    return true;
}

double loadMs(const std::string &module, const fs::path &scene) {
    Host host;
    host.loadModule(module);
    const auto start = std::chrono::steady_clock::now();
    host.loadScene(scene.generic_string());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ROUNDS MODULE...\n", argv[0]);
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    const std::vector<std::string> modules(argv + 2, argv + argc);
    const fs::path folder =
        fs::temp_directory_path() /
        ("kestrano_manager_load_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder);
    const fs::path withManager = folder / "with_manager.lws";
    const fs::path without = folder / "without_manager.lws";
    if (!writeScenes(modules.front(), withManager, without)) {
        std::fprintf(stderr, "the manager scene could not be made\n");
        return 1;
    }
    std::vector<std::vector<double>> with(modules.size()), bare(modules.size());
    for (int r = 0; r < rounds; ++r)
        for (std::size_t m = 0; m < modules.size(); ++m) {
            with[m].push_back(loadMs(modules[m], withManager));
            bare[m].push_back(loadMs(modules[m], without));
        }
    fs::remove_all(folder);
    std::printf("%d objects, %d rounds, medians in ms\n", kObjects, rounds);
    const double firstWith = median(with.front());
    const double firstShare = firstWith - median(bare.front());
    for (std::size_t m = 0; m < modules.size(); ++m) {
        const double w = median(with[m]);
        const double share = w - median(bare[m]);
        std::printf("%-60s with manager %8.2f (x%.3f)  manager's share %7.2f (x%.3f)\n", modules[m].c_str(), w,
                    w / firstWith, share, firstShare > 0 ? share / firstShare : 0.0);
    }
    return 0;
}
