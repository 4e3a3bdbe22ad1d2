#include "particle_import/particle_evaluation.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "particle_import/blocked_gather.h"
#include "sequence/cache_element.h"
#include "sequence/particle_record.h"

namespace kestrano::particle_import {

using namespace particle_system;

namespace {

using sequence::FrameHandle;
using sequence::ParticleRecord;

float lerp(float a, float b, float x) { return a + (b - a) * x; }

void lerp3(float a[3], const float b[3], float x) {
    for (int k = 0; k < 3; ++k) a[k] = lerp(a[k], b[k], x);
}

void writeRule(ParticleOutput &out, int row, int i, const VectorAttribute &a, const float value[3]) {
    static constexpr float kZero[3] = {0, 0, 0};
    switch (a.mode) {
    case kAttributeKeep: out.writeVector(row, i, value); break;
    case kAttributeAdd: out.writeVector(row, i, a.value); break;
    case kAttributeNo: out.writeVector(row, i, kZero); break;
    default: break;
    }
}

void writeRule(ParticleOutput &out, int row, int i, const FloatAttribute &a, float value) {
    switch (a.mode) {
    case kAttributeKeep: out.writeScalar(row, i, value); break;
    case kAttributeAdd: out.writeScalar(row, i, a.value); break;
    case kAttributeNo: out.writeScalar(row, i, 0.0f); break;
    default: break;
    }
}

void writeRule(ParticleOutput &out, int row, int i, const IntAttribute &a, std::int32_t value) {
    switch (a.mode) {
    case kAttributeKeep: out.writeInteger(row, i, value); break;
    case kAttributeAdd: out.writeInteger(row, i, a.value); break;
    case kAttributeNo: out.writeInteger(row, i, 0); break;
    default: break;
    }
}

std::int32_t low32(std::int64_t id) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(id)); }

/// What every frame type shares: where the particle goes once its type-specific
/// values are written.
void finishParticle(ParticleOutput &out, int i, float position[3], const float velocity[3], float x,
                    bool movable, const ItemMatrix &matrix) {
    if (movable)
        for (int k = 0; k < 3; ++k) position[k] += x * velocity[k];
    float world[3];
    matrix.apply(position, world);
    out.writeVector(kRowPosition, i, world);
    out.writeEnabled(i);
}

template <typename Frame>
constexpr bool kIsBin = std::is_same_v<Frame, sequence::ParticleBinFrame>;
template <typename Frame>
constexpr bool kIsProxy = std::is_same_v<Frame, sequence::ParticleProxyFrame>;
template <typename Frame>
constexpr bool kIsCache = std::is_same_v<Frame, sequence::ParticleCacheFrame>;

/// One frame type's computation, chosen once per frame; `pairOf(j)` is the
/// neighbour index of particle j or -1.
template <typename Frame>
class FrameEvaluator {
public:
    FrameEvaluator(const FrameHandle &handle, const Frame &frame, const CachedFrame *neighbour, float x,
                   const AttributeSettings &a, const ItemMatrix &matrix, ParticleOutput &out)
        : handle_(handle), frame_(frame), x_(x), blending_(x != 0.0f), a_(a), matrix_(matrix), out_(out) {
        // A neighbour of another frame type counts as none.
        if (neighbour && neighbour->frame()) neighbourFrame_ = neighbour->frame()->template as<Frame>();
        if (neighbourFrame_) neighbour_ = neighbour;
        neighbourCount_ = neighbour_ ? sequence::keptParticleCount(neighbour_->frame()) : 0;
        if constexpr (kIsCache<Frame>) prepareChannels(frame);
        if (blending_ && neighbour_) pairAll();
    }

    void compute(std::int32_t j, int i) {
        if constexpr (kIsBin<Frame>)
            computeBin(frame_, j, i);
        else if constexpr (kIsProxy<Frame>)
            computeProxy(frame_, j, i);
        else
            computeCache(frame_, j, i);
    }

private:
    bool neighbourUsable(std::int32_t j) const { return neighbour_ != nullptr && j < neighbourCount_; }

    // How far ahead the memory of later particles is asked for: pairing runs
    // in shuffled order through large tables, so waiting for each lookup in
    // turn would cost far more than the arithmetic.
    static constexpr std::int32_t kAhead = 32;

    /// The id particle j is paired by; -1 for a cache frame without "id" channel.
    std::int64_t idOf(std::int32_t j) const {
        const auto uj = static_cast<std::size_t>(j);
        if constexpr (kIsCache<Frame>)
            return idChannel_ ? idChannel_->integer(uj) : -1;
        else
            return frame_.particles[uj].id;
    }

    /// The first-match partner of every particle the neighbour can pair, once per frame.
    void pairAll() {
        const std::int32_t n = sequence::keptParticleCount(&handle_);
        const std::int32_t usable = std::min(n, neighbourCount_);
        const NeighbourIndex &index = neighbour_->index();
        pairs_.assign(static_cast<std::size_t>(usable), -1);
        std::int32_t inStep = 0;  // partners that follow the previous particle's partner
        for (std::int32_t j = 0; j < usable; ++j) {
            if (j + kAhead < usable) index.prefetch(idOf(j + kAhead));
            const std::int32_t k = index.find(idOf(j));
            pairs_[static_cast<std::size_t>(j)] = k;
            if (j > 0 && k >= 0 && k == pairs_[static_cast<std::size_t>(j) - 1] + 1) ++inStep;
        }
        // Partners mostly in the same order stream well enough read directly.
        if constexpr (kIsBin<Frame>) {
            const sequence::ParticleBinFrame *bin = neighbourFrame_;
            if (bin->particles.size() * sizeof(ParticleRecord) > kGatherInBlocksBytes && inStep < usable / 2)
                gather_ = std::make_unique<BlockedGather>(pairs_, bin->particles.data(), bin->particles.size());
        }
    }

    // Beyond the last-level cache, reading partners one by one in shuffled
    // order is bound by memory latency; smaller frames read them directly.
    static constexpr std::size_t kGatherInBlocksBytes = std::size_t{8} << 20;

    std::int32_t pairOf(std::int32_t j) const {
        const auto uj = static_cast<std::size_t>(j);
        if (uj >= pairs_.size()) return -1;
#if defined(__GNUC__)
        if (!gather_ && uj + kAhead < pairs_.size()) {
            const std::int32_t later = pairs_[uj + kAhead];
            if (later >= 0) {
                if constexpr (kIsBin<Frame>) {
                    // A record spans two cache lines.
                    const char *record = reinterpret_cast<const char *>(&neighbourFrame_->particles[static_cast<std::size_t>(later)]);
                    __builtin_prefetch(record);
                    __builtin_prefetch(record + sizeof(ParticleRecord) - 1);
                }
                else if constexpr (kIsProxy<Frame>)
                    __builtin_prefetch(&neighbourFrame_->particles[static_cast<std::size_t>(later)]);
            }
        }
#endif
        return pairs_[uj];
    }

    void computeBin(const sequence::ParticleBinFrame &f, std::int32_t j, int i) {
        ParticleRecord p = f.particles[static_cast<std::size_t>(j)];
        const bool usable = blending_ && neighbourUsable(j);
        if (usable) {
            if (gather_) {
                if (const BlendedFields *q = gather_->find(j)) blend(p, q->values);
            } else if (const std::int32_t k = pairOf(j); k >= 0) {
                const ParticleRecord &q = neighbourFrame_->particles[static_cast<std::size_t>(k)];
                lerp3(p.position, q.position, x_);
                lerp3(p.velocity, q.velocity, x_);
                lerp3(p.force, q.force, x_);
                lerp3(p.vorticity, q.vorticity, x_);
                lerp3(p.normal, q.normal, x_);
                lerp3(p.texture, q.texture, x_);
                p.age = lerp(p.age, q.age, x_);
                p.isolation = lerp(p.isolation, q.isolation, x_);
                p.viscosity = lerp(p.viscosity, q.viscosity, x_);
                p.density = lerp(p.density, q.density, x_);
                p.pressure = lerp(p.pressure, q.pressure, x_);
                p.mass = lerp(p.mass, q.mass, x_);
                p.temperature = lerp(p.temperature, q.temperature, x_);
            }
        }
        writeRule(out_, kRowVelocity, i, a_.velocity, p.velocity);
        writeRule(out_, kRowId, i, a_.id, low32(p.id));
        writeRule(out_, kRowForce, i, a_.force, p.force);
        writeRule(out_, kRowVorticity, i, a_.vorticity, p.vorticity);
        writeRule(out_, kRowNormal, i, a_.normal, p.normal);
        writeRule(out_, kRowNeighbors, i, a_.neighbors, p.neighbors);
        writeRule(out_, kRowTexture, i, a_.texture, p.texture);
        writeRule(out_, kRowInfo, i, a_.info, static_cast<std::int32_t>(p.info));
        writeRule(out_, kRowAge, i, a_.age, p.age);
        writeRule(out_, kRowIsolation, i, a_.isolation, p.isolation);
        writeRule(out_, kRowViscosity, i, a_.viscosity, p.viscosity);
        writeRule(out_, kRowDensity, i, a_.density, p.density);
        writeRule(out_, kRowPressure, i, a_.pressure, p.pressure);
        writeRule(out_, kRowMass, i, a_.mass, p.mass);
        writeRule(out_, kRowTemperature, i, a_.temperature, p.temperature);
        finishParticle(out_, i, p.position, p.velocity, x_, blending_ && !usable, matrix_);
    }

    /// The blend above, from a partner's fields gathered in BlendedFields order.
    void blend(ParticleRecord &p, const float *q) const {
        lerp3(p.position, q + 0, x_);
        lerp3(p.velocity, q + 3, x_);
        lerp3(p.force, q + 6, x_);
        lerp3(p.vorticity, q + 9, x_);
        lerp3(p.normal, q + 12, x_);
        lerp3(p.texture, q + 15, x_);
        p.age = lerp(p.age, q[18], x_);
        p.isolation = lerp(p.isolation, q[19], x_);
        p.viscosity = lerp(p.viscosity, q[20], x_);
        p.density = lerp(p.density, q[21], x_);
        p.pressure = lerp(p.pressure, q[22], x_);
        p.mass = lerp(p.mass, q[23], x_);
        p.temperature = lerp(p.temperature, q[24], x_);
    }

    void computeProxy(const sequence::ParticleProxyFrame &f, std::int32_t j, int i) {
        const sequence::ProxyParticle &r = f.particles[static_cast<std::size_t>(j)];
        float position[3] = {r.position[0], r.position[1], r.position[2]};
        float velocity[3] = {r.velocity[0], r.velocity[1], r.velocity[2]};
        const bool usable = blending_ && neighbourUsable(j);
        if (usable) {
            const std::int32_t k = pairOf(j);
            if (k >= 0) {
                const sequence::ProxyParticle &q = neighbourFrame_->particles[static_cast<std::size_t>(k)];
                lerp3(position, q.position, x_);
                lerp3(velocity, q.velocity, x_);
            }
        }
        writeRule(out_, kRowVelocity, i, a_.velocity, velocity);
        writeRule(out_, kRowId, i, a_.id, low32(r.id));
        finishParticle(out_, i, position, velocity, x_, blending_ && !usable, matrix_);
    }

    // Rows are found (or added) once per frame, not once per particle.
    void prepareChannels(const sequence::ParticleCacheFrame &f) {
        rows_.clear();
        kinds_.clear();
        for (const sequence::CacheChannel &c : f.channels) {
            const bool vector = sequence::isCacheVectorType(c.elementType);
            const Kind kind = kindOf(c.name);
            kinds_.push_back(kind);
            // The colour buffer is never written, whatever a file calls its channels.
            rows_.push_back(kind == Kind::Color ? -1 : out_.rowForChannel(c.name, vector));
        }
        idChannel_ = sequence::findCacheChannel(f, "id");
    }

    enum class Kind {
        Position, Velocity, Force, Vorticity, Normal, Texture, Neighbors, Info, Id,
        Age, Isolation, Viscosity, Density, Pressure, Mass, Temperature, Color, Other
    };

    static Kind kindOf(const std::string &name) {
        static constexpr struct { const char *name; Kind kind; } kNames[] = {
            {"position", Kind::Position}, {"velocity", Kind::Velocity},     {"force", Kind::Force},
            {"vorticity", Kind::Vorticity}, {"normal", Kind::Normal},       {"texture", Kind::Texture},
            {"neighbors", Kind::Neighbors}, {"infobit", Kind::Info},        {"id", Kind::Id},
            {"age", Kind::Age},           {"isolation", Kind::Isolation},   {"viscosity", Kind::Viscosity},
            {"density", Kind::Density},   {"pressure", Kind::Pressure},     {"mass", Kind::Mass},
            {"temperature", Kind::Temperature}, {"color", Kind::Color},
        };
        for (const auto &n : kNames)
            if (name == n.name) return n.kind;
        return Kind::Other;
    }

    void computeCache(const sequence::ParticleCacheFrame &f, std::int32_t j, int i) {
        const auto uj = static_cast<std::size_t>(j);
        std::int32_t k = -1;
        const bool usable = blending_ && neighbourUsable(j);
        if (usable) k = pairOf(j);
        const sequence::ParticleCacheFrame *other = k >= 0 ? neighbourFrame_ : nullptr;
        float position[3] = {0, 0, 0};
        float velocity[3] = {0, 0, 0};
        for (std::size_t c = 0; c < f.channels.size(); ++c) {
            const sequence::CacheChannel &channel = f.channels[c];
            const int row = rows_[c];
            const sequence::CacheChannel *paired = other && c < other->channels.size() ? &other->channels[c] : nullptr;
            const Kind kind = kinds_[c];
            // Counts, bits and ids are whole numbers: a trip through float would change large ids.
            if (kind == Kind::Neighbors || kind == Kind::Info || kind == Kind::Id) {
                if (row < 0) continue;
                const std::int32_t value = channel.integer(uj);
                const IntAttribute &a = kind == Kind::Neighbors ? a_.neighbors : kind == Kind::Info ? a_.info : a_.id;
                writeRule(out_, row, i, a, value);
                continue;
            }
            if (sequence::isCacheVectorType(channel.elementType)) {
                std::array<float, 3> v = channel.vector(uj);
                if (paired) {
                    const std::array<float, 3> q = paired->vector(static_cast<std::size_t>(k));
                    for (int n = 0; n < 3; ++n) v[static_cast<std::size_t>(n)] = lerp(v[static_cast<std::size_t>(n)], q[static_cast<std::size_t>(n)], x_);
                }
                writeCacheVector(kind, row, i, v.data(), position, velocity);
            } else {
                float v = channel.number(uj);
                if (paired) v = lerp(v, paired->number(static_cast<std::size_t>(k)), x_);
                const float asVector[3] = {v, 0, 0};
                switch (kind) {
                case Kind::Position: case Kind::Velocity: case Kind::Force: case Kind::Vorticity:
                case Kind::Normal: case Kind::Texture:
                    // A vector attribute stored as one number reads as zeros.
                    {
                        static constexpr float kZero[3] = {0, 0, 0};
                        writeCacheVector(kind, row, i, kZero, position, velocity);
                    }
                    break;
                default: writeCacheScalar(kind, row, i, v, asVector); break;
                }
            }
        }
        finishParticle(out_, i, position, velocity, x_, blending_ && !usable, matrix_);
    }

    void writeCacheVector(Kind kind, int row, int i, const float v[3], float position[3], float velocity[3]) {
        switch (kind) {
        case Kind::Position:
            for (int n = 0; n < 3; ++n) position[n] = v[n];
            break;
        case Kind::Velocity:
            for (int n = 0; n < 3; ++n) velocity[n] = v[n];
            if (row >= 0) writeRule(out_, row, i, a_.velocity, v);
            break;
        case Kind::Force: if (row >= 0) writeRule(out_, row, i, a_.force, v); break;
        case Kind::Vorticity: if (row >= 0) writeRule(out_, row, i, a_.vorticity, v); break;
        case Kind::Normal: if (row >= 0) writeRule(out_, row, i, a_.normal, v); break;
        case Kind::Texture: if (row >= 0) writeRule(out_, row, i, a_.texture, v); break;
        case Kind::Other: if (row >= 0) out_.writeVector(row, i, v); break;
        default:
            // A scalar attribute stored as a vector reads as one number: 0.
            writeCacheScalar(kind, row, i, 0.0f, v);
            break;
        }
    }

    void writeCacheScalar(Kind kind, int row, int i, float v, const float asVector[3]) {
        if (row < 0) return;
        switch (kind) {
        case Kind::Age: writeRule(out_, row, i, a_.age, v); break;
        case Kind::Isolation: writeRule(out_, row, i, a_.isolation, v); break;
        case Kind::Viscosity: writeRule(out_, row, i, a_.viscosity, v); break;
        case Kind::Density: writeRule(out_, row, i, a_.density, v); break;
        case Kind::Pressure: writeRule(out_, row, i, a_.pressure, v); break;
        case Kind::Mass: writeRule(out_, row, i, a_.mass, v); break;
        case Kind::Temperature: writeRule(out_, row, i, a_.temperature, v); break;
        case Kind::Other: out_.writeScalar(row, i, v); (void)asVector; break;
        default: break;
        }
    }

    const FrameHandle &handle_;
    const Frame &frame_;
    const CachedFrame *neighbour_ = nullptr;
    const Frame *neighbourFrame_ = nullptr;
    std::int32_t neighbourCount_ = 0;
    float x_;
    bool blending_;
    const AttributeSettings &a_;
    const ItemMatrix &matrix_;
    ParticleOutput &out_;
    std::vector<int> rows_;
    std::vector<Kind> kinds_;
    const sequence::CacheChannel *idChannel_ = nullptr;
    std::vector<std::int32_t> pairs_;
    std::unique_ptr<BlockedGather> gather_;  // large .bin neighbours only
};

template <typename Frame>
void applyParticles(const FrameHandle &handle, const Frame &frame, const CachedFrame *neighbour, float x,
                    const AttributeSettings &attributes, const ItemMatrix &matrix, ParticleOutput &out) {
    const std::int32_t n = sequence::keptParticleCount(&handle);
    FrameEvaluator<Frame> evaluator(handle, frame, neighbour, x, attributes, matrix, out);
    const int e = out.particleCount();
    if (n < e) {
        out.clearParticles();
        for (std::int32_t j = 0; j < n; ++j) evaluator.compute(j, out.addParticle());
        return;
    }
    for (std::int32_t j = 0; j < e; ++j) evaluator.compute(j, j);
    for (std::int32_t j = e; j < n; ++j) evaluator.compute(j, out.addParticle());
}

}  // namespace

void applyFrame(const FrameHandle *frame, const CachedFrame *neighbour, float x, const AttributeSettings &attributes,
                const ItemMatrix &matrix, ParticleOutput &out) {
    if (frame == nullptr) {
        out.clearParticles();
        return;
    }
    std::visit(
        [&](const auto &f) {
            using Frame = std::decay_t<decltype(f)>;
            if constexpr (kIsBin<Frame> || kIsProxy<Frame> || kIsCache<Frame>)
                applyParticles(*frame, f, neighbour, x, attributes, matrix, out);
            else
                out.clearParticles();  // no particles in it
        },
        frame->frame());
}

}  // namespace kestrano::particle_import
