#include "particle_import/particle_evaluation.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "particle_import/blocked_gather.h"
#include "particle_import/pairing_plan.h"
#include "particle_import/particle_attributes.h"
#include "sequence/cache_element.h"
#include "sequence/particle_record.h"

namespace kestrano::particle_import {

using namespace particle_system;

namespace {

using sequence::FrameHandle;
using sequence::ParticleRecord;

// x is not clamped. From 2 to 6 with x = 0.25 gives 3; x = 0 gives a back for finite inputs.
float lerp(float a, float b, float x) { return a + (b - a) * x; }

void lerp3(float a[3], const float b[3], float x) {
    for (int k = 0; k < 3; ++k)
        a[k] = lerp(a[k], b[k], x);
}

// Keep writes the particle's own value, Add writes the setting's value in its place (nothing is
// summed) and No writes zeros. With another mode nothing is written, so the row keeps what the
// output already holds. The two overloads below follow the same rule.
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

// Drops the upper half of the id: 4294967301, which is 2^32 + 5, becomes 5.
std::int32_t low32(std::int64_t id) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(id)); }

/// Lerps every blended attribute of `p` towards `q` (not the position).
void blendAttributes(ParticleRecord &p, const ParticleRecord &q, float x) {
    // Integer rows match neither branch, so p keeps its own counts, bits and id whatever the
    // partner holds.
    forEachAttribute([&](auto k) {
        constexpr ParticleAttribute a = kParticleAttributes[decltype(k)::value];
        if constexpr (a.blend == Blend::Lerp && a.kind == AttributeKind::Vector) {
            constexpr auto field = a.vectorField;
            lerp3(p.*field, q.*field, x);
        } else if constexpr (a.blend == Blend::Lerp) {
            constexpr auto field = a.scalarField;
            p.*field = lerp(p.*field, q.*field, x);
        }
    });
}

/// The blend above, from a partner's fields gathered in BlendedFields order.
void blendAttributes(ParticleRecord &p, const float *q, float x) {
    // The gathered floats start with the partner's position, which is why blendedOffset counts
    // from 3.
    lerp3(p.position, q, x);
    forEachAttribute([&](auto k) {
        constexpr ParticleAttribute a = kParticleAttributes[decltype(k)::value];
        // Integer rows take no floats here: normal sits at 12, and texture follows at 15 although
        // the neighbour count stands between them in the table. The gathered values must be laid
        // out by the same function, or attributes would blend with each other's data.
        constexpr int at = blendedOffset(decltype(k)::value);
        if constexpr (a.blend == Blend::Lerp && a.kind == AttributeKind::Vector) {
            constexpr auto field = a.vectorField;
            lerp3(p.*field, q + at, x);
        } else if constexpr (a.blend == Blend::Lerp) {
            constexpr auto field = a.scalarField;
            p.*field = lerp(p.*field, q[at], x);
        }
    });
}

/// Every attribute of a .bin particle through its rule.
void writeAttributes(ParticleOutput &out, int i, const AttributeSettings &settings, const ParticleRecord &p) {
    forEachAttribute([&](auto k) {
        constexpr ParticleAttribute a = kParticleAttributes[decltype(k)::value];
        constexpr int row = a.row;
        if constexpr (a.kind == AttributeKind::Vector) {
            constexpr auto setting = a.vectorSetting;
            constexpr auto field = a.vectorField;
            writeRule(out, row, i, settings.*setting, p.*field);
        } else if constexpr (a.kind == AttributeKind::Scalar) {
            constexpr auto setting = a.scalarSetting;
            constexpr auto field = a.scalarField;
            writeRule(out, row, i, settings.*setting, p.*field);
        } else {
            constexpr auto setting = a.integerSetting;
            constexpr auto field = a.integerField;
            writeRule(out, row, i, settings.*setting, field(p));
        }
    });
}

/// What every frame type shares: where the particle goes once its type-specific
/// values are written.
void finishParticle(ParticleOutput &out, int i, float position[3], const float velocity[3], float x, bool movable,
                    const ItemMatrix &matrix) {
    // A particle without a usable neighbour is carried along its own velocity instead of being
    // blended: velocity 2 with x = 0.5 moves it by 1. This comes before the matrix because both
    // values are still in the frame's own space. The caller's position array is changed in place,
    // so it must be a copy.
    if (movable)
        for (int k = 0; k < 3; ++k)
            position[k] += x * velocity[k];
    float world[3];
    // Only the position is put through the matrix here; velocity, normals and the other vectors
    // are handed to the output without it.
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
    // The handle, frame, settings, matrix and output are held by reference and must outlive the
    // evaluator. When x is exactly 0 no pairing is done, and particles are neither blended nor
    // moved.
    FrameEvaluator(const FrameHandle &handle, const Frame &frame, const CachedFrame *neighbour, float x,
                   const AttributeSettings &a, const ItemMatrix &matrix, ParticleOutput &out)
        : handle_(handle), frame_(frame), x_(x), blending_(x != 0.0f), a_(a), matrix_(matrix), out_(out) {
        // A neighbour of another frame type counts as none.
        if (neighbour && neighbour->frame())
            neighbourFrame_ = neighbour->frame()->template as<Frame>();
        if (neighbourFrame_)
            neighbour_ = neighbour;
        // Depends on neighbour_ having been settled above: a neighbour refused for its frame type
        // gives a count of 0.
        neighbourCount_ = neighbour_ ? sequence::keptParticleCount(neighbour_->frame()) : 0;
        // Has to run before pairAll, whose idOf reads idChannel_; while that is still null, every
        // particle would be looked up under id -1.
        if constexpr (kIsCache<Frame>)
            prepareChannels(frame);
        if (blending_ && neighbour_)
            pairAll();
    }

    // j is the particle's index in the source frame, i its index in the output.
    void compute(std::int32_t j, int i) {
        if constexpr (kIsBin<Frame>)
            computeBin(frame_, j, i);
        else if constexpr (kIsProxy<Frame>)
            computeProxy(frame_, j, i);
        else
            computeCache(frame_, j, i);
    }

private:
    // Compares the index, not the id. With 100 particles here and 80 in the neighbour, particles
    // 80 to 99 are not paired and move along their velocity instead. A particle below 80 whose id
    // has no match counts as usable, so it is neither blended nor moved.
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

    /// The first-match partner of every particle the neighbour can pair:
    /// worked out once for this frame and neighbour, kept with the neighbour.
    void pairAll() {
        // The plan is looked up by this frame's handle; when there is one, its pairs and its
        // gather are taken over and no id is searched for.
        if (PairingPlan *kept = neighbour_->pairing(handle_)) {
            pairs_ = &kept->pairs;
            gather_ = kept->gather.get();
            return;
        }
        auto plan = std::make_unique<PairingPlan>();
        std::vector<std::int32_t> &pairs = plan->pairs;
        const std::int32_t n = sequence::keptParticleCount(&handle_);
        // Covers exactly the particles of this frame that neighbourUsable accepts.
        const std::int32_t usable = std::min(n, neighbourCount_);
        const NeighbourIndex &index = neighbour_->index();
        pairs.assign(static_cast<std::size_t>(usable), -1);
        std::int32_t inStep = 0;  // partners that follow the previous particle's partner
        for (std::int32_t j = 0; j < usable; ++j) {
            if (j + kAhead < usable)
                index.prefetch(idOf(j + kAhead));
            // The find may return any index of the neighbour, also one at or beyond usable.
            const std::int32_t k = index.find(idOf(j));
            pairs[static_cast<std::size_t>(j)] = k;
            // Partners 5, 6, 7, 2, 3 give three in step (6, 7 and 3). Half of five rounds down to
            // 2, so such a frame would be read directly whatever its size.
            if (j > 0 && k >= 0 && k == pairs[static_cast<std::size_t>(j) - 1] + 1)
                ++inStep;
        }
        // Partners mostly in the same order stream well enough read directly.
        if constexpr (kIsBin<Frame>) {
            // Not null here: pairAll runs only when neighbour_ is set, and that requires
            // neighbourFrame_.
            const sequence::ParticleBinFrame *bin = neighbourFrame_;
            // Both conditions must hold: more than 8 MiB of records and fewer than half the
            // partners in step. The gather is given the vector inside the heap-allocated plan,
            // whose address stays the same when the unique_ptr is moved below.
            if (bin->particles.size() * sizeof(ParticleRecord) > kGatherInBlocksBytes && inStep < usable / 2)
                plan->gather = std::make_unique<BlockedGather>(pairs, bin->particles.data(), bin->particles.size());
        }
        // Ownership of the plan is given away here, so from now on the pointers come from the
        // returned plan and not from the local names.
        const PairingPlan &kept = neighbour_->keepPairing(handle_, std::move(plan));
        pairs_ = &kept.pairs;
        gather_ = kept.gather.get();
    }

    // Beyond the last-level cache, reading partners one by one in shuffled
    // order is bound by memory latency; smaller frames read them directly.
    static constexpr std::size_t kGatherInBlocksBytes = std::size_t{8} << 20;

    // Gives -1 both when no pairing was made and when j lies past the paired particles. Looking 32
    // entries ahead pays off because applyParticles asks for particles in ascending order.
    std::int32_t pairOf(std::int32_t j) const {
        const auto uj = static_cast<std::size_t>(j);
        if (pairs_ == nullptr || uj >= pairs_->size())
            return -1;
        const std::vector<std::int32_t> &pairs = *pairs_;
#if defined(__GNUC__)
        if (!gather_ && uj + kAhead < pairs.size()) {
            const std::int32_t later = pairs[uj + kAhead];
            if (later >= 0) {
                // Cache frames match neither branch: their values lie in separate channels, so
                // there is no single record to fetch.
                if constexpr (kIsBin<Frame>) {
                    // A record spans two cache lines.
                    const char *record =
                        reinterpret_cast<const char *>(&neighbourFrame_->particles[static_cast<std::size_t>(later)]);
                    __builtin_prefetch(record);
                    __builtin_prefetch(record + sizeof(ParticleRecord) - 1);
                } else if constexpr (kIsProxy<Frame>)
                    __builtin_prefetch(&neighbourFrame_->particles[static_cast<std::size_t>(later)]);
            }
        }
#endif
        return pairs[uj];
    }

    void computeBin(const sequence::ParticleBinFrame &f, std::int32_t j, int i) {
        // A copy, since the blend and the move along the velocity both write into it while the
        // frame is const.
        ParticleRecord p = f.particles[static_cast<std::size_t>(j)];
        const bool usable = blending_ && neighbourUsable(j);
        if (usable) {
            // The gather is asked by this frame's index j, not by the partner's. A null answer
            // leaves the particle unblended, as -1 does on the direct path.
            if (gather_) {
                if (const BlendedFields *q = gather_->find(j))
                    blendAttributes(p, q->values, x_);
            } else if (const std::int32_t k = pairOf(j); k >= 0) {
                const ParticleRecord &q = neighbourFrame_->particles[static_cast<std::size_t>(k)];
                // The position has no row in the attribute table, so this overload of
                // blendAttributes leaves it to the caller; the overload for gathered floats blends
                // it itself.
                lerp3(p.position, q.position, x_);
                blendAttributes(p, q, x_);
            }
        }
        // The rules change only what is written, not p. A velocity that the settings replace or
        // zero therefore still moves the particle by its own value in finishParticle.
        writeAttributes(out_, i, a_, p);
        finishParticle(out_, i, p.position, p.velocity, x_, blending_ && !usable, matrix_);
    }

    void computeProxy(const sequence::ParticleProxyFrame &f, std::int32_t j, int i) {
        const sequence::ProxyParticle &r = f.particles[static_cast<std::size_t>(j)];
        // Copies, because the blend and the move change them.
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
        // Velocity and id are the only attributes written for a proxy particle; the rules of the
        // others are not applied, and their rows are left alone.
        writeRule(out_, kRowVelocity, i, a_.velocity, velocity);
        writeRule(out_, kRowId, i, a_.id, low32(r.id));
        finishParticle(out_, i, position, velocity, x_, blending_ && !usable, matrix_);
    }

    /// Where one channel of a cache frame goes, found once per frame.
    struct ChannelWrite {
        // A channel with row -1 can still supply the position or velocity that computeCache
        // collects.
        int row;                             // channel-table row; -1: written nowhere
        int fixedRow;                        // the fixed row of its name; -1 for another name
        const ParticleAttribute *attribute;  // the attribute of its name, or null
    };

    // Rows are found (or added) once per frame, not once per particle.
    void prepareChannels(const sequence::ParticleCacheFrame &f) {
        writes_.clear();
        // Adds one entry per channel, even for a channel that is written nowhere, because
        // computeCache reads writes_[c] alongside f.channels[c].
        for (const sequence::CacheChannel &c : f.channels) {
            const bool vector = sequence::isCacheVectorType(c.elementType);
            const int fixedRow = fixedRowNamed(c.name);
            // The colour buffer is never written, whatever a file calls its channels.
            const int row = fixedRow == kRowColor ? -1 : out_.rowForChannel(c.name, vector);
            writes_.push_back({row, fixedRow, attributeForChannel(c.name)});
        }
        idChannel_ = sequence::findCacheChannel(f, "id");
    }

    void computeCache(const sequence::ParticleCacheFrame &f, std::int32_t j, int i) {
        const auto uj = static_cast<std::size_t>(j);
        // Stays -1 when not blending or when j is past the neighbour's particles; other is then
        // null and every channel is read unblended.
        std::int32_t k = -1;
        const bool usable = blending_ && neighbourUsable(j);
        if (usable)
            k = pairOf(j);
        const sequence::ParticleCacheFrame *other = k >= 0 ? neighbourFrame_ : nullptr;
        // These defaults stand when the frame has no such channel: without a position the particle
        // sits at the origin before the matrix, and without a velocity it does not move.
        float position[3] = {0, 0, 0};
        float velocity[3] = {0, 0, 0};
        for (std::size_t c = 0; c < f.channels.size(); ++c) {
            const sequence::CacheChannel &channel = f.channels[c];
            const ChannelWrite &w = writes_[c];
            const ParticleAttribute *a = w.attribute;
            // Channels are paired by their place in the list. Where the neighbour has fewer
            // channels, the remaining ones keep this frame's values.
            const sequence::CacheChannel *paired = other && c < other->channels.size() ? &other->channels[c] : nullptr;
            // Counts, bits and ids are whole numbers: a trip through float would change large ids.
            if (a != nullptr && a->kind == AttributeKind::Integer) {
                if (w.row >= 0)
                    writeRule(out_, w.row, i, a_.*a->integerSetting, channel.integer(uj));
                continue;
            }
            // A vector stored as one number reads as zeros, a number stored as a vector as 0.
            float v[3] = {0, 0, 0};
            float number = 0;
            // The channel's own type decides which of v and number is filled, while the
            // attribute's kind decides below which one is written; the one not filled stays zero.
            const bool vectorChannel = sequence::isCacheVectorType(channel.elementType);
            if (vectorChannel) {
                const std::array<float, 3> read = channel.vector(uj);
                const std::array<float, 3> q = paired ? paired->vector(static_cast<std::size_t>(k)) : read;
                for (std::size_t n = 0; n < 3; ++n)
                    v[n] = paired ? lerp(read[n], q[n], x_) : read[n];
            } else {
                number = channel.number(uj);
                if (paired)
                    number = lerp(number, paired->number(static_cast<std::size_t>(k)), x_);
            }
            // Position and velocity are collected before the check for a missing row, so they
            // reach finishParticle even when the channel itself is written nowhere.
            if (w.fixedRow == kRowPosition)
                for (int n = 0; n < 3; ++n)
                    position[n] = v[n];
            if (w.fixedRow == kRowVelocity)
                for (int n = 0; n < 3; ++n)
                    velocity[n] = v[n];
            if (w.row < 0)
                continue;
            // Integer attributes have already left the loop, so an attribute that is not a vector
            // is a scalar. Channels with a name of their own are written without a rule. A fixed
            // name without an attribute, such as the position's, matches no branch; finishParticle
            // writes the position once it is transformed.
            if (a != nullptr && a->kind == AttributeKind::Vector)
                writeRule(out_, w.row, i, a_.*a->vectorSetting, v);
            else if (a != nullptr)
                writeRule(out_, w.row, i, a_.*a->scalarSetting, number);
            else if (w.fixedRow < 0 && vectorChannel)
                out_.writeVector(w.row, i, v);
            else if (w.fixedRow < 0)
                out_.writeScalar(w.row, i, number);
        }
        finishParticle(out_, i, position, velocity, x_, blending_ && !usable, matrix_);
    }

    const FrameHandle &handle_;
    const Frame &frame_;
    // Set or null together with neighbourFrame_.
    const CachedFrame *neighbour_ = nullptr;
    const Frame *neighbourFrame_ = nullptr;
    std::int32_t neighbourCount_ = 0;
    float x_;
    bool blending_;
    const AttributeSettings &a_;
    const ItemMatrix &matrix_;
    ParticleOutput &out_;
    // Filled for cache frames only, as is idChannel_; index c matches the frame's channel c.
    std::vector<ChannelWrite> writes_;
    const sequence::CacheChannel *idChannel_ = nullptr;
    // Kept with the neighbour frame, which outlives this evaluation.
    const std::vector<std::int32_t> *pairs_ = nullptr;
    // Owned by the plan; null means partners are read through pairOf.
    BlockedGather *gather_ = nullptr;  // large .bin neighbours only
};

// Adds particles `from` ... n - 1; false, with the system emptied, when the
// system takes no more: part of a frame would show as if it were the frame.
template <typename Evaluator>
bool addParticles(Evaluator &evaluator, std::int32_t from, std::int32_t n, ParticleOutput &out) {
    for (std::int32_t j = from; j < n; ++j) {
        const int index = out.addParticle();
        if (index < 0) {
            out.clearParticles();
            return false;
        }
        evaluator.compute(j, index);
    }
    return true;
}

template <typename Frame>
bool applyParticles(const FrameHandle &handle, const Frame &frame, const CachedFrame *neighbour, float x,
                    const AttributeSettings &attributes, const ItemMatrix &matrix, ParticleOutput &out) {
    const std::int32_t n = sequence::keptParticleCount(&handle);
    FrameEvaluator<Frame> evaluator(handle, frame, neighbour, x, attributes, matrix, out);
    const int e = out.particleCount();
    if (n < e) {
        out.clearParticles();
        return addParticles(evaluator, 0, n, out);
    }
    for (std::int32_t j = 0; j < e; ++j)
        evaluator.compute(j, j);
    return addParticles(evaluator, e, n, out);
}

}  // namespace

bool applyFrame(const FrameHandle *frame, const CachedFrame *neighbour, float x, const AttributeSettings &attributes,
                const ItemMatrix &matrix, ParticleOutput &out) {
    if (frame == nullptr) {
        out.clearParticles();
        return true;
    }
    return std::visit(
        [&](const auto &f) {
            using Frame = std::decay_t<decltype(f)>;
            if constexpr (kIsBin<Frame> || kIsProxy<Frame> || kIsCache<Frame>) {
                return applyParticles(*frame, f, neighbour, x, attributes, matrix, out);
            } else {
                out.clearParticles();  // no particles in it
                return true;
            }
        },
        frame->frame());
}

}  // namespace kestrano::particle_import
