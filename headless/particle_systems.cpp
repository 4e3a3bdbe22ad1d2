/*
 * Keeps particle systems in host memory, serves them to a module through a record of C function
 * pointers, and prints them as text. A system is created with its standard buffers, may gain named
 * ones, and then grows one particle at a time. Each value goes in and out as raw bytes by particle
 * index. Handles are the addresses of the heap models, looked up in the owning list or the
 * live-buffer set before use. Creating, adding, growing and clearing keep each buffer's byte
 * length equal to the system's count times the buffer's particle size, which the printing code
 * relies on.
 */
#include "headless/particle_systems.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "headless/host_error.h"

namespace kestrano::headless {

namespace {

struct StandardBuffer {
    unsigned int flag;
    const char *name;
    int dataType;
    int components;
};

// The order here is the order in which a new system gets its standard buffers, and so the order in
// which they are printed.
constexpr StandardBuffer kStandard[] = {
    {KH_PARTICLE_POSITION, "position", KH_BUFFER_FLOAT, 3},
    {KH_PARTICLE_SIZE, "size", KH_BUFFER_FLOAT, 1},
    {KH_PARTICLE_SCALE, "scale", KH_BUFFER_FLOAT, 3},
    {KH_PARTICLE_ROTATION, "rotation", KH_BUFFER_FLOAT, 3},
    {KH_PARTICLE_VELOCITY, "velocity", KH_BUFFER_FLOAT, 3},
    {KH_PARTICLE_AGE, "age", KH_BUFFER_FLOAT, 1},
    {KH_PARTICLE_FORCE, "force", KH_BUFFER_FLOAT, 3},
    {KH_PARTICLE_PRESSURE, "pressure", KH_BUFFER_FLOAT, 1},
    {KH_PARTICLE_TEMPERATURE, "temperature", KH_BUFFER_FLOAT, 1},
    {KH_PARTICLE_MASS, "mass", KH_BUFFER_FLOAT, 1},
    {KH_PARTICLE_LINK, "link", KH_BUFFER_INT, 1},
    {KH_PARTICLE_ID, "id", KH_BUFFER_INT, 1},
    {KH_PARTICLE_ENABLE, "enable", KH_BUFFER_BYTE, 1},
    {KH_PARTICLE_RGBA, "rgba", KH_BUFFER_FLOAT, 4},
};

// A named buffer may hold any count the module asks for, within reason.
constexpr int kMaxComponents = 64;

// The cast is valid because the constructor stores a ParticleSystems pointer in the record's host
// field; the module must pass that same pointer back.
ParticleSystems &self(void *host) { return *static_cast<ParticleSystems *>(host); }

const char *typeName(int dataType) {
    switch (dataType) {
    case KH_BUFFER_FLOAT: return "float";
    case KH_BUFFER_INT: return "int";
    case KH_BUFFER_BYTE: return "byte";
    }
    return "?";
}

}  // namespace

std::size_t ParticleBufferModel::particleSize() const {
    // A byte component takes 1 byte, float and int take 4: three floats make 12 bytes per
    // particle, one byte component makes 1.
    return static_cast<std::size_t>(components) * (dataType == KH_BUFFER_BYTE ? 1u : 4u);
}

// Does no range check, so the index must lie below the system's count; printParticle checks that
// before calling.
std::string ParticleBufferModel::print(int index) const {
    std::string out;
    // Particles lie one after another without padding, so particle 2 of a buffer of three floats
    // starts at byte 24.
    const unsigned char *at = bytes.data() + static_cast<std::size_t>(index) * particleSize();
    for (int c = 0; c < components; ++c) {
        char text[32];
        if (dataType == KH_BUFFER_FLOAT) {
            float value;
            // The storage is plain bytes, so the value is copied out rather than read through a
            // float pointer, which would break the aliasing rules.
            std::memcpy(&value, at + 4 * c, 4);
            std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        } else if (dataType == KH_BUFFER_INT) {
            std::int32_t value;
            std::memcpy(&value, at + 4 * c, 4);
            std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
        } else {
            // Widened to unsigned so that a byte prints as a number such as 1, not as a character.
            std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(at[c]));
        }
        out += (c ? " " : "") + std::string(text);
    }
    return out;
}

// Standard buffers come first in the list, so when a named buffer shares a standard name, such as
// "position", the standard one is returned.
const ParticleBufferModel *ParticleSystemModel::buffer(const std::string &name) const {
    for (const auto &buffer : buffers)
        if (buffer->name == name)
            return buffer.get();
    return nullptr;
}

// Compares the whole value rather than testing bits, so pass one flag and not a combined mask.
const char *ParticleSystems::standardName(unsigned int flag) {
    for (const StandardBuffer &standard : kStandard)
        if (standard.flag == flag)
            return standard.name;
    return nullptr;
}

// The C calls of ParticleSystems's service records, each a named function.
struct ParticleSystemsCalls {
    static KhParticleSystem *particlesCreate(void *host, unsigned int flags, int particleType) {
        auto system = std::make_unique<ParticleSystemModel>();
        // The mask is kept as passed; bits that match no entry of the table simply create no
        // buffer.
        system->bufferFlags = flags;
        system->particleType = particleType;
        for (const StandardBuffer &standard : kStandard)
            if (flags & standard.flag) {
                auto buffer = std::make_unique<ParticleBufferModel>();
                buffer->flag = standard.flag;
                buffer->name = standard.name;
                buffer->dataType = standard.dataType;
                buffer->components = standard.components;
                // Must be registered here, since buffer() accepts only handles found in this set.
                // The pointer stays valid when the unique_ptr moves into the list, because the
                // model itself does not move.
                self(host).liveBuffers_.insert(buffer.get());
                system->buffers.push_back(std::move(buffer));
            }
        self(host).systems_.push_back(std::move(system));
        return reinterpret_cast<KhParticleSystem *>(self(host).systems_.back().get());
    }

    static void particlesDestroy(void *host, KhParticleSystem *handle) {
        ParticleSystems &systems = self(host);
        ParticleSystemModel *system = systems.system(handle);
        if (!system)
            return;
        // The buffers leave the live set while the system still exists; once it is erased, their
        // pointers could no longer be read from it. Afterwards their handles are no longer
        // recognised.
        for (const auto &buffer : system->buffers)
            systems.liveBuffers_.erase(buffer.get());
        std::erase_if(systems.systems_, [system](const auto &owned) { return owned.get() == system; });
    }

    static void particlesAttach(void *host, KhParticleSystem *handle, KhItemId item) {
        if (ParticleSystemModel *system = self(host).system(handle))
            system->item = item;
    }

    // Named buffers carry flag 0, so a request for flag 0 must be refused or it would return the
    // first of them.
    static KhParticleBuffer *particlesStandardBuffer(void *host, KhParticleSystem *handle, unsigned int flag) {
        if (ParticleSystemModel *system = self(host).system(handle))
            for (const auto &buffer : system->buffers)
                if (buffer->flag != 0 && buffer->flag == flag)
                    return reinterpret_cast<KhParticleBuffer *>(buffer.get());
        return nullptr;
    }

    static KhParticleBuffer *particlesAddBuffer(void *host, KhParticleSystem *handle, const char *name, int dataType,
                                                int components) {
        ParticleSystemModel *system = self(host).system(handle);
        // At least one component is required, which also keeps particleSize() above zero for the
        // divisions in the set and get calls.
        if (!system || !name || components < 1 || components > kMaxComponents ||
            (dataType != KH_BUFFER_FLOAT && dataType != KH_BUFFER_INT && dataType != KH_BUFFER_BYTE))
            return nullptr;
        auto buffer = std::make_unique<ParticleBufferModel>();
        buffer->name = name;
        buffer->dataType = dataType;
        buffer->components = components;
        // A buffer added late is filled with zeros for the particles already there: with 5
        // particles and three floats it starts at 60 bytes.
        buffer->bytes.assign(static_cast<std::size_t>(system->count) * buffer->particleSize(), 0);
        self(host).liveBuffers_.insert(buffer.get());
        system->buffers.push_back(std::move(buffer));
        return reinterpret_cast<KhParticleBuffer *>(system->buffers.back().get());
    }

    static int particlesCount(void *host, KhParticleSystem *handle) {
        ParticleSystemModel *system = self(host).system(handle);
        return system ? system->count : 0;
    }

    static int particlesAddParticle(void *host, KhParticleSystem *handle) {
        ParticleSystemModel *system = self(host).system(handle);
        if (!system)
            return -1;
        // Every buffer grows by one zeroed particle, so a value never set reads as 0.
        for (const auto &buffer : system->buffers)
            buffer->bytes.resize(buffer->bytes.size() + buffer->particleSize(), 0);
        // Returns the count from before the increment, which is the new particle's index: with 2
        // particles present it returns 2 and the count becomes 3.
        return system->count++;
    }

    static void particlesSetParticle(void *host, KhParticleBuffer *handle, int index, const void *value) {
        ParticleBufferModel *buffer = self(host).buffer(handle);
        std::size_t size = buffer ? buffer->particleSize() : 0;
        // A null buffer ends the test before the division, so its size of 0 is never a divisor. A
        // buffer of 36 bytes at 12 per particle accepts indices 0 to 2.
        if (!buffer || !value || index < 0 || static_cast<std::size_t>(index) >= buffer->bytes.size() / size)
            return;
        std::memcpy(buffer->bytes.data() + static_cast<std::size_t>(index) * size, value, size);
    }

    static void particlesGetParticle(void *host, KhParticleBuffer *handle, int index, void *value) {
        ParticleBufferModel *buffer = self(host).buffer(handle);
        std::size_t size = buffer ? buffer->particleSize() : 0;
        if (!buffer || !value || index < 0 || static_cast<std::size_t>(index) >= buffer->bytes.size() / size)
            return;
        // Copies one whole particle, so the caller's memory must have room for all components of
        // the buffer.
        std::memcpy(value, buffer->bytes.data() + static_cast<std::size_t>(index) * size, size);
    }

    static void particlesClear(void *host, KhParticleSystem *handle) {
        if (ParticleSystemModel *system = self(host).system(handle)) {
            // Count and bytes are reset together to stay in step. The buffers themselves remain,
            // so their handles keep working and the next particle gets index 0 again.
            system->count = 0;
            for (const auto &buffer : system->buffers)
                buffer->bytes.clear();
        }
    }

    // Returns the full number of matches even when fewer fit: with 3 systems attached and a max of
    // 2, two handles are written and 3 is returned. A null out just counts.
    static int particlesSystemsOfItem(void *host, KhItemId item, KhParticleSystem **out, int max) {
        int found = 0;
        for (const auto &system : self(host).systems_)
            if (item != KH_NO_ITEM && system->item == item) {
                if (out && found < max)
                    out[found] = reinterpret_cast<KhParticleSystem *>(system.get());
                ++found;
            }
        return found;
    }

    // Looks only at buffers with flag 0, so a standard buffer is not found by its name here,
    // unlike in ParticleSystemModel::buffer. If a name was added twice, the first one wins.
    static KhParticleBuffer *particlesNamedBuffer(void *host, KhParticleSystem *handle, const char *name) {
        if (ParticleSystemModel *system = self(host).system(handle); system && name)
            for (const auto &buffer : system->buffers)
                if (buffer->flag == 0 && buffer->name == name)
                    return reinterpret_cast<KhParticleBuffer *>(buffer.get());
        return nullptr;
    }
};

ParticleSystems::ParticleSystems() {
    // The record points back at this object, so the object must stay at one address; a copy would
    // carry a record that still leads to the original.
    service_.host = this;
    service_.create = ParticleSystemsCalls::particlesCreate;
    service_.destroy = ParticleSystemsCalls::particlesDestroy;
    service_.attach = ParticleSystemsCalls::particlesAttach;
    service_.standardBuffer = ParticleSystemsCalls::particlesStandardBuffer;
    service_.addBuffer = ParticleSystemsCalls::particlesAddBuffer;
    service_.count = ParticleSystemsCalls::particlesCount;
    service_.addParticle = ParticleSystemsCalls::particlesAddParticle;
    service_.setParticle = ParticleSystemsCalls::particlesSetParticle;
    service_.getParticle = ParticleSystemsCalls::particlesGetParticle;
    service_.clear = ParticleSystemsCalls::particlesClear;
    service_.systemsOfItem = ParticleSystemsCalls::particlesSystemsOfItem;
    service_.namedBuffer = ParticleSystemsCalls::particlesNamedBuffer;
}

// Compares addresses against the owned systems and never reads through the handle, so one that
// matches no system gives nullptr.
ParticleSystemModel *ParticleSystems::system(KhParticleSystem *handle) const {
    for (const auto &system : systems_)
        if (reinterpret_cast<KhParticleSystem *>(system.get()) == handle)
            return system.get();
    return nullptr;
}

ParticleBufferModel *ParticleSystems::buffer(KhParticleBuffer *handle) const {
    auto *buffer = reinterpret_cast<ParticleBufferModel *>(handle);
    // Only the pointer's value is looked up; it is not dereferenced until the set has confirmed
    // it.
    return liveBuffers_.contains(buffer) ? buffer : nullptr;
}

// The pointers are borrowed: each stays valid until its system is destroyed.
std::vector<const ParticleSystemModel *> ParticleSystems::systems() const {
    std::vector<const ParticleSystemModel *> result;
    for (const auto &system : systems_)
        result.push_back(system.get());
    return result;
}

std::vector<const ParticleSystemModel *> ParticleSystems::systemsOf(KhItemId item) const {
    std::vector<const ParticleSystemModel *> result;
    // Systems attached to nothing hold KH_NO_ITEM, so asking for that value must give an empty
    // list instead of all the unattached ones.
    for (const auto &system : systems_)
        if (item != KH_NO_ITEM && system->item == item)
            result.push_back(system.get());
    return result;
}

void ParticleSystems::detachItem(KhItemId item) {
    for (const auto &system : systems_)
        if (system->item == item)
            system->item = KH_NO_ITEM;
}

void ParticleSystems::detachAll() {
    for (const auto &system : systems_)
        system->item = KH_NO_ITEM;
}

// For example "2 particles: position(float x3) enable(byte x1)".
std::string ParticleSystems::printSummary(const ParticleSystemModel &system) {
    std::string out = std::to_string(system.count) + " particles:";
    for (const auto &buffer : system.buffers)
        out += " " + buffer->name + "(" + typeName(buffer->dataType) + " x" + std::to_string(buffer->components) + ")";
    return out;
}

std::string ParticleSystems::printParticle(const ParticleSystemModel &system, int index,
                                           const std::vector<std::string> &names) {
    // With a count of 0 this rejects every index, so print() is never reached for an empty system.
    if (index < 0 || index >= system.count)
        throw std::out_of_range("particle " + std::to_string(index) + " is outside the " +
                                std::to_string(system.count) + " particles");
    std::string out;
    if (names.empty()) {
        for (const auto &buffer : system.buffers)
            out += buffer->name + " " + buffer->print(index) + "\n";
        return out;
    }
    // Lines follow the order of the names given, and a name listed twice is printed twice.
    for (const std::string &name : names) {
        const ParticleBufferModel *buffer = system.buffer(name);
        if (!buffer)
            throw std::out_of_range("the system has no buffer \"" + name + "\"");
        out += name + " " + buffer->print(index) + "\n";
    }
    return out;
}

std::string ParticleSystems::printSystemsOf(KhItemId item) const {
    std::string out;
    int number = 0;
    for (const ParticleSystemModel *system : systemsOf(item))
        out += "system " + std::to_string(++number) + ": " + printSummary(*system) + "\n";
    // Numbering starts at 1, so 0 here means that the loop met no system.
    if (number == 0)
        out = "no particle systems\n";
    return out;
}

std::string ParticleSystems::printParticleOf(KhItemId item, int index, const std::vector<std::string> &buffers) const {
    std::string out;
    int number = 0;
    for (const ParticleSystemModel *system : systemsOf(item)) {
        out += "system " + std::to_string(++number) + " particle " + std::to_string(index) + "\n";
        try {
            out += printParticle(*system, index, buffers);
        } catch (const std::out_of_range &error) {
            // Adds the system's number to the message, as in "System 2: particle 5 is outside the
            // 3 particles." The first system that fails ends the call, and text gathered from
            // earlier ones is dropped.
            throw HostError(std::string("System ") + std::to_string(number) + ": " + error.what() + ".");
        }
    }
    if (number == 0)
        throw HostError("The item carries no particle system.");
    return out;
}

}  // namespace kestrano::headless
