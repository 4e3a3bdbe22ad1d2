/*
 * Links a shading node to the particles of the object that holds it and answers each shaded spot
 * from the nearest-enough particle with the lowest index. newTime() finds the object, then its
 * importer record, then refreshes the spot index; setEpsilon() refreshes the index too. evaluate()
 * changes no member: it uses the index while its key still matches the record, and otherwise scans
 * the host's particles. An answer of false leaves the output at the host's default.
 */
#include "particle_tools/particle_node_instance.h"

#include <bit>
#include <cstring>
#include <vector>

#include "host/envelopes.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "host/item_info.h"
#include "host/nodes.h"
#include "host/objects.h"
#include "host/particles.h"
#include "host/surfaces.h"
#include "particle_system/particle_system_registry.h"
#include "particle_tools/particle_node_panel.h"
#include "particle_tools/particle_spot_match.h"

namespace kestrano::particle_tools {
namespace {

// A parent chain longer than this is taken as a loop in the host's groups.
constexpr int kMaxGroupDepth = 4096;

// An item with several systems is represented by the first in the host's list; null means it has
// none.
KhParticleSystem *firstSystemOf(KhItemId item) {
    const std::vector<KhParticleSystem *> systems = host::particleSystemsOf(item);
    return systems.empty() ? nullptr : systems.front();
}

}  // namespace

// Outputs are created in table order, so outputs_[k] belongs to kNodeOutputs[k]. evaluate() relies
// on this to get from the host's output pointer to its definition.
std::unique_ptr<ParticleNodeInstance> ParticleNodeInstance::create(KhNode *node) {
    std::unique_ptr<ParticleNodeInstance> self(new ParticleNodeInstance(node));
    for (std::size_t k = 0; k < kNodeOutputCount; ++k)
        self->outputs_[k] = host::createNodeOutput(node, kNodeOutputs[k].connectionType, kNodeOutputs[k].name);
    self->setEpsilon(kDefaultEpsilon);
    host::setNodePreviewType(node, KH_NODE_PREVIEW_OFF);
    return self;
}

// Out of line: the panel's type is complete here.
ParticleNodeInstance::~ParticleNodeInstance() = default;

void ParticleNodeInstance::setEpsilon(float epsilon) {
    epsilon_ = epsilon;
    squaredEpsilon_ = epsilon * epsilon;
    refreshIndex();
}

void ParticleNodeInstance::setPanel(std::unique_ptr<ParticleNodePanel> panel) {
    // Destroys the old panel before the new one takes its place; a plain move assignment would
    // store the new pointer first and delete the old panel after.
    panel_.reset();
    panel_ = std::move(panel);
}

// Compares the group of each object's surfaces with the node's own group and then with its
// parents, so a node nested in subgroups is still found. Surfaces are looked up by object file
// name, and the first hit wins: of two items with the same file, the one earlier in the host's
// order is returned.
KhItemId ParticleNodeInstance::findHoldingObject() const {
    if (!host::hasItemInfo())
        return KH_NO_ITEM;
    KhChannelGroup *nodeGroup = host::nodeChannelGroup(node_);
    if (nodeGroup == nullptr)
        return KH_NO_ITEM;
    for (KhItemId object = host::firstItem(KH_ITEM_OBJECT); object != KH_NO_ITEM; object = host::nextItem(object)) {
        const char *file = host::objectFileName(object);
        if (file == nullptr)
            continue;
        for (KhSurface *surface : host::surfacesOfObject(file)) {
            KhChannelGroup *surfaceGroup = host::surfaceChannelGroup(surface);
            if (surfaceGroup == nullptr)
                continue;
            KhChannelGroup *group = nodeGroup;
            for (int depth = 0; group != nullptr && depth < kMaxGroupDepth; ++depth) {
                if (group == surfaceGroup)
                    return object;
                group = host::channelGroupParent(group);
            }
        }
    }
    return KH_NO_ITEM;
}

void ParticleNodeInstance::newTime() {
    object_ = findHoldingObject();
    // Cleared first, so a failed search cannot leave the link of an earlier time in place.
    link_ = nullptr;
    if (object_ != KH_NO_ITEM && host::particlesOffered())
        link_ = particle_system::findParticleSystem(firstSystemOf(object_));
    if (link_ == nullptr)
        host::hostMessages().error(kNotAttached);
    refreshIndex();
}

std::optional<ParticleNodeInstance::IndexKey> ParticleNodeInstance::currentKey() const {
    // The importer may have gone since the last new time.
    if (link_ == nullptr || !host::particlesOffered() || !particle_system::particleSystemRegistry().contains(link_))
        return std::nullopt;
    // The record may be dereferenced only after the registry check above, since link_ alone does
    // not show that it still exists.
    const particle_system::ParticleSystemRecord &record = *link_;
    if (record.system == nullptr || record.buffer(particle_system::Channel::Position) == nullptr)
        return std::nullopt;
    // The epsilons are compared as bits: a NaN would never equal itself as a float and would make
    // each key look changed. The stamp and the count let a change in the particles show even when
    // the record stays the same.
    return IndexKey{&record,
                    record.system,
                    record.changeStamp,
                    host::particleCount(record.system),
                    std::bit_cast<std::uint32_t>(epsilon_),
                    std::bit_cast<std::uint32_t>(squaredEpsilon_)};
}

void ParticleNodeInstance::refreshIndex() {
    const std::optional<IndexKey> key = currentKey();
    // Nothing can be read, so the old positions are dropped rather than kept for a later match.
    if (!key) {
        indexBuilt_ = false;
        index_ = ParticleSpotIndex{};
        return;
    }
    if (indexBuilt_ && *key == indexKey_)
        return;
    // Three floats per particle, so particle 2 fills slots 6 to 8. A negative count gives an empty
    // list and skips the loop.
    std::vector<float> positions(3 * static_cast<std::size_t>(key->count > 0 ? key->count : 0));
    for (int i = 0; i < key->count; ++i) {
        float p[4] = {};
        host::getParticleValue(link_->buffer(particle_system::Channel::Position), i, p);
        std::memcpy(&positions[3 * static_cast<std::size_t>(i)], p, sizeof(float) * 3);
    }
    index_.build(positions, epsilon_, squaredEpsilon_);
    indexKey_ = *key;
    indexBuilt_ = true;
}

int ParticleNodeInstance::scanHostParticles(const float spot[3], float position[3]) const {
    const int count = host::particleCount(link_->system);
    for (int i = 0; i < count; ++i) {
        float p[4] = {};
        host::getParticleValue(link_->buffer(particle_system::Channel::Position), i, p);
        if (withinEpsilon(spot, p, epsilon_, squaredEpsilon_)) {
            std::memcpy(position, p, sizeof(float) * 3);
            return i;
        }
    }
    return -1;
}

bool ParticleNodeInstance::evaluate(const KhNodalAccess &access, KhNodeOutput *output, void *value) const {
    // Without its ray calls the host is not shading for real.
    if (access.rayCast == nullptr || output == nullptr || value == nullptr)
        return false;
    // Taken afresh on each call, because the record or its particles may have changed since the
    // index was built.
    const std::optional<IndexKey> key = currentKey();
    if (!key)
        return false;
    std::size_t k = 0;
    while (k < kNodeOutputCount && outputs_[k] != output)
        ++k;
    // Written as a negated comparison so that a NaN epsilon is turned away along with zero and
    // negative ones.
    if (k == kNodeOutputCount || !(epsilon_ > 0.0f))
        return false;
    // Narrowed to float because the match test and the stored positions are in single precision.
    const float spot[3] = {static_cast<float>(access.worldPosition[0]), static_cast<float>(access.worldPosition[1]),
                           static_cast<float>(access.worldPosition[2])};
    float position[3] = {};
    int i = -1;
    // A stale index cannot be rebuilt here, as other threads may be reading it; the slower scan
    // applies the same test in the same index order.
    if (indexBuilt_ && *key == indexKey_) {
        i = index_.firstMatch(spot);
        if (i >= 0)
            std::memcpy(position, index_.position(i), sizeof position);
    } else {
        // The importer wrote its particles after this node's new time (a
        // host may call the node first): the scan answers what the index would.
        i = scanHostParticles(spot, position);
    }
    if (i < 0)
        return false;

    const NodeOutputDef &def = kNodeOutputs[k];
    // Room for four values, the most any buffer holds.
    alignas(double) unsigned char raw[16] = {};
    if (k == 0) {
        std::memcpy(raw, position, sizeof position);
    } else {
        KhParticleBuffer *buffer = link_->buffer(def.channel);
        if (buffer == nullptr)
            return false;
        host::getParticleValue(buffer, i, raw);
    }
    auto *handed = static_cast<KhNodeValue *>(value);
    switch (def.form) {
    case OutputForm::Vector: {
        float f[3];
        std::memcpy(f, raw, sizeof f);
        const double v[3] = {f[0], f[1], f[2]};
        host::setNodeOutputValue(handed, v);
        return true;
    }
    case OutputForm::Scalar: {
        float f;
        std::memcpy(&f, raw, sizeof f);
        const double v = f;
        host::setNodeOutputValue(handed, &v);
        return true;
    }
    case OutputForm::Integer: {
        std::int32_t v;
        std::memcpy(&v, raw, sizeof v);
        host::setNodeOutputValue(handed, &v);
        return true;
    }
    // The byte is read as unsigned, so 200 arrives as 200 and not as -56.
    case OutputForm::Byte: {
        const std::int32_t v = raw[0];
        host::setNodeOutputValue(handed, &v);
        return true;
    }
    }
    return false;
}

}  // namespace kestrano::particle_tools
