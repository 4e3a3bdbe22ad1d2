#pragma once
// One VX_ParticleNode: finds the particles of the object whose surface holds
// it and hands out the attributes of the particle at each shaded spot.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "hostapi/nodes.h"
#include "hostapi/scene.h"
#include "particle_system/particle_system_record.h"
#include "particle_tools/particle_node_outputs.h"
#include "particle_tools/particle_spot_index.h"

namespace kestrano::particle_tools {

class ParticleNodePanel;

inline constexpr float kDefaultEpsilon = 0.05f;
inline constexpr const char *kNotAttached = "Could not find attached Voluxa particle system.";

/// Owned by the host from create to destroy.
class ParticleNodeInstance {
public:
    /// The node's instance with its 17 outputs and preview type 2. Throws
    /// std::bad_alloc when memory runs out.
    static std::unique_ptr<ParticleNodeInstance> create(KhNode *node);
    ~ParticleNodeInstance();
    ParticleNodeInstance(const ParticleNodeInstance &) = delete;
    ParticleNodeInstance &operator=(const ParticleNodeInstance &) = delete;

    /// Finds the holding object and its first particle system's importer
    /// record, shows the error when there is none, and brings the spot index
    /// up to the linked particles. Runs on the host's thread.
    void newTime();
    /// Hands the host the output's value for the spot (through `value`, the
    /// host's value of this evaluation) and returns true, or returns false to
    /// leave the host's default. Reads only: the host may shade on several
    /// threads at once.
    bool evaluate(const KhNodalAccess &access, KhNodeOutput *output, void *value) const;

    float epsilon() const { return epsilon_; }
    float squaredEpsilon() const { return squaredEpsilon_; }
    /// Sets the epsilon and its square, and rebuilds the index for them.
    void setEpsilon(float epsilon);
    KhItemId object() const { return object_; }
    const particle_system::ParticleSystemRecord *link() const { return link_; }

    void setPanel(std::unique_ptr<ParticleNodePanel> panel);

private:
    // What the index was built from: rebuilt when any of it differs.
    struct IndexKey {
        const particle_system::ParticleSystemRecord *record = nullptr;
        KhParticleSystem *system = nullptr;
        std::uint64_t changeStamp = 0;
        int count = -1;
        std::uint32_t epsilonBits = 0;
        std::uint32_t squaredEpsilonBits = 0;
        bool operator==(const IndexKey &) const = default;
    };

    explicit ParticleNodeInstance(KhNode *node) : node_(node) {}
    KhItemId findHoldingObject() const;
    /// What the index would be built from now; none when the linked particles cannot be read.
    std::optional<IndexKey> currentKey() const;
    /// Rebuilds the index when what it was built from has changed.
    void refreshIndex();
    /// The first match by a scan of the host's particles, for particles that
    /// changed after the index was built; its position goes into `position`.
    int scanHostParticles(const float spot[3], float position[3]) const;

    KhItemId object_ = KH_NO_ITEM;
    KhNode *node_;
    std::array<KhNodeOutput *, kNodeOutputCount> outputs_{};
    float epsilon_ = kDefaultEpsilon;
    float squaredEpsilon_ = kDefaultEpsilon * kDefaultEpsilon;
    particle_system::ParticleSystemRecord *link_ = nullptr;
    IndexKey indexKey_;
    bool indexBuilt_ = false;
    ParticleSpotIndex index_;
    std::unique_ptr<ParticleNodePanel> panel_;
};

}  // namespace kestrano::particle_tools
