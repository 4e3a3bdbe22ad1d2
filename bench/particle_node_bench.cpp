// The info node's particle lookup: 1,000,000 spots against 100,000 particles,
// half of the spots within epsilon of some particle, through the grid index and
// through the plain scan. The scan would take minutes over every spot, so it is
// measured on the first 2,000 spots of the same shuffled mix; both report items
// (spots) per second, so ns per spot is 1e9 / items_per_second for either.
// Also one display redraw of 1,000,000 particles coloured by velocity, read
// from memory and drawn into a sink that only sums what it is handed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "particle_tools/particle_display_draw.h"
#include "particle_tools/particle_spot_index.h"
#include "particle_tools/particle_spot_match.h"

namespace {

using namespace kestrano::particle_tools;

constexpr int kParticles = 100'000;
constexpr int kSpots = 1'000'000;
constexpr int kScanSpots = 2'000;
constexpr float kEpsilon = 0.05f;
constexpr float kSquared = kEpsilon * kEpsilon;

struct Scene {
    std::vector<float> positions;
    std::vector<float> spots;  // x, y, z per spot
    ParticleSpotIndex index;
};

const Scene &scene() {
    static const Scene s = [] {
        Scene made;
        std::mt19937 random(42);
        // A 2 × 2 × 2 block: about one and a half particles per epsilon cube.
        std::uniform_real_distribution<float> at(-1.0f, 1.0f);
        for (int i = 0; i < 3 * kParticles; ++i)
            made.positions.push_back(at(random));
        made.index.build(made.positions, kEpsilon, kSquared);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::vector<std::array<float, 3>> spots;
        while (spots.size() < kSpots / 2) {
            const std::size_t i = random() % kParticles;
            float d[3] = {unit(random), unit(random), unit(random)};
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (length == 0.0f)
                continue;
            const float r = 0.9f * kEpsilon * std::cbrt((unit(random) + 1.0f) / 2.0f);
            std::array<float, 3> spot;
            for (int a = 0; a < 3; ++a)
                spot[a] = made.positions[3 * i + a] + d[a] / length * r;
            if (made.index.firstMatch(spot.data()) >= 0)
                spots.push_back(spot);
        }
        while (spots.size() < kSpots) {
            const std::array<float, 3> spot = {at(random), at(random), at(random)};
            if (made.index.firstMatch(spot.data()) < 0)
                spots.push_back(spot);
        }
        std::shuffle(spots.begin(), spots.end(), random);
        for (const auto &spot : spots)
            made.spots.insert(made.spots.end(), spot.begin(), spot.end());
        return made;
    }();
    return s;
}

void BM_ShadeWithIndex(benchmark::State &state) {
    const Scene &s = scene();
    for (auto _ : state) {
        long sum = 0;
        for (int k = 0; k < kSpots; ++k)
            sum += s.index.firstMatch(&s.spots[3 * static_cast<std::size_t>(k)]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSpots);
}
BENCHMARK(BM_ShadeWithIndex)->Unit(benchmark::kMillisecond);

void BM_ShadeByScanOnSubset(benchmark::State &state) {
    const Scene &s = scene();
    for (auto _ : state) {
        long sum = 0;
        for (int k = 0; k < kScanSpots; ++k)
            sum += firstMatchByScan(s.positions, &s.spots[3 * static_cast<std::size_t>(k)], kEpsilon, kSquared);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kScanSpots);
}
BENCHMARK(BM_ShadeByScanOnSubset)->Unit(benchmark::kMillisecond);

// What a change of the particles or of epsilon costs before the next spot.
void BM_IndexRebuild(benchmark::State &state) {
    const Scene &s = scene();
    for (auto _ : state) {
        ParticleSpotIndex index;
        index.build(s.positions, kEpsilon, kSquared);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_IndexRebuild)->Unit(benchmark::kMillisecond);

class MemoryValues final : public ParticleValues {
public:
    explicit MemoryValues(int n) : position_(3 * static_cast<std::size_t>(n)), velocity_(position_.size()) {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        for (float &v : position_)
            v = value(random);
        for (float &v : velocity_)
            v = value(random);
    }
    int count() override { return static_cast<int>(position_.size() / 3); }
    void position(int i, float out[3]) override { copy(position_, i, out); }
    void velocity(int i, float out[3]) override { copy(velocity_, i, out); }
    float pressure(int) override { return 0.0f; }
    float temperature(int) override { return 0.0f; }

private:
    static void copy(const std::vector<float> &from, int i, float out[3]) {
        const float *p = &from[3 * static_cast<std::size_t>(i)];
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
    }
    std::vector<float> position_, velocity_;
};

class SummingSink final : public DrawSink {
public:
    void setColor(const float c[4]) override { sum += c[0] + c[1] + c[2] + c[3]; }
    void point(const double p[3]) override { sum += p[0] + p[1] + p[2]; }
    void line(const double a[3], const double b[3]) override { sum += a[0] + b[0]; }
    void circle(const double c[3], double r) override { sum += c[0] + r; }
    double sum = 0.0;
};

void BM_DisplayRedrawByVelocity(benchmark::State &state) {
    static MemoryValues values(1'000'000);
    ParticleDisplaySettings settings;
    settings.colorBy = kColorByVelocity;
    settings.maxColor[0] = 1.0f;
    ColorRanges ranges;
    ranges.speed = {0.0f, 3.5f};
    for (auto _ : state) {
        SummingSink sink;
        drawParticles(settings, ranges, values, sink);
        benchmark::DoNotOptimize(sink.sum);
    }
    state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_DisplayRedrawByVelocity)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
