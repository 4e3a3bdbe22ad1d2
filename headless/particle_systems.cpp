/*
 * Holds particle systems as sets of byte buffers, one per particle property, and serves them to C
 * callers through a record of function pointers. Those functions carry no context argument, so
 * they reach the owning object through one file-wide pointer that the constructor sets and the
 * destructor clears. Handles are the model addresses themselves and are looked up among the live
 * objects before use, so an unknown one gets a null, zero or no-op answer. Across calls each
 * buffer holds exactly the system's particle count times its particle size in bytes. The printing
 * methods read the same models and report bad indexes and names as exceptions.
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

// One row of the table of built-in properties. The flag is tested as a bit mask at creation, and
// later serves as the key by which a buffer is found again.
struct StandardBuffer {
    int flag;
    const char *name;
    int dataType;
    int components;
};

// The order here is the order in which a new system gets its buffers, and so also the order in
// which they are saved and printed. Named buffers added later follow them.
constexpr StandardBuffer kStandard[] = {
    {KH_PARTICLE_POSITION, "position", KH_BUFFER_FLOAT, 3},
    {KH_PARTICLE_SIZE, "size", KH_BUFFER_FLOAT, 1},
    {KH_PARTICLE_SCALE, "scale", KH_BUFFER_FLOAT, 3},
    {KH_PARTICLE_ROTATION, "rotation", KH_BUFFER_FLOAT, 3},
    {KH_PARTICLE_VELOCITY, "velocity", KH_BUFFER_FLOAT, 3},
    {KH_PARTICLE_AGE, "age", KH_BUFFER_FLOAT, 1},
    {KH_PARTICLE_FORCE, "force", KH_BUFFER_FLOAT, 1},
    {KH_PARTICLE_PRESSURE, "pressure", KH_BUFFER_FLOAT, 1},
    {KH_PARTICLE_TEMPERATURE, "temperature", KH_BUFFER_FLOAT, 1},
    {KH_PARTICLE_MASS, "mass", KH_BUFFER_FLOAT, 1},
    {KH_PARTICLE_LINK, "link", KH_BUFFER_INT, 1},
    {KH_PARTICLE_ID, "id", KH_BUFFER_INT, 1},
    {KH_PARTICLE_ENABLE, "enable", KH_BUFFER_BYTE, 1},
    {KH_PARTICLE_RGBA, "rgba", KH_BUFFER_BYTE, 4},
    {KH_PARTICLE_COLLISION_AGE, "collision_age", KH_BUFFER_FLOAT, 1},
};

// A named buffer may hold any count the module asks for, within reason.
constexpr int kMaxComponents = 64;

// The process's live ParticleSystems, for the record's calls.
ParticleSystems *current = nullptr;

// A system larger than this is refused rather than allocated.
constexpr int kMaxParticles = 1 << 26;
// A saved system with more buffers than this is taken as damaged.
constexpr int kMaxLoadedBuffers = 1024;

// The "?" is only a fallback: the table above and particlesAddBuffer admit no types but these
// three.
const char *typeName(int dataType) {
    switch (dataType) {
    case KH_BUFFER_FLOAT: return "float";
    case KH_BUFFER_INT: return "int";
    case KH_BUFFER_BYTE: return "byte";
    }
    return "?";
}

}  // namespace

// Prints one particle's values separated by blanks, so a position of 1, 2.5 and 0 gives "1 2.5 0".
// The index is not checked here; printParticle does that before calling.
std::string ParticleBufferModel::print(int index) const {
    std::string out;
    const unsigned char *at = bytes.data() + static_cast<std::size_t>(index) * particleSize();
    for (int c = 0; c < components; ++c) {
        char text[32];
        if (dataType == KH_BUFFER_FLOAT) {
            float value;
            // The storage is plain bytes, so the value is copied into a real float rather than
            // read through a cast pointer. The four-byte step holds for ints as well.
            std::memcpy(&value, at + 4 * c, 4);
            std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        } else if (dataType == KH_BUFFER_INT) {
            std::int32_t value;
            std::memcpy(&value, at + 4 * c, 4);
            std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
        } else {
            std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(at[c]));
        }
        out += (c ? " " : "") + std::string(text);
    }
    return out;
}

// The first match wins. Names need not be unique, since particlesAddBuffer accepts a name already
// in use; a standard buffer then comes before an added one because it was created with the system.
const ParticleBufferModel *ParticleSystemModel::buffer(const std::string &name) const {
    for (const auto &buffer : buffers)
        if (buffer->name == name)
            return buffer.get();
    return nullptr;
}

// Expects exactly one flag: a combination of several equals no row and gives nullptr.
const char *ParticleSystems::standardName(int flag) {
    for (const StandardBuffer &standard : kStandard)
        if (standard.flag == flag)
            return standard.name;
    return nullptr;
}

namespace {

// One particle's values: the usual sizes copy a fixed length, which the
// compiler inlines, where a library call per value would cost more than the copy.
void copyParticle(void *to, const void *from, std::size_t size) {
    // The fixed cases cover every row of the standard table: 1 byte for enable, 4 for a single
    // float or int and for the four bytes of rgba, 12 for three floats. Other sizes, such as two
    // floats at 8 bytes, take the general copy.
    switch (size) {
    case 1: std::memcpy(to, from, 1); break;
    case 4: std::memcpy(to, from, 4); break;
    case 12: std::memcpy(to, from, 12); break;
    case 16: std::memcpy(to, from, 16); break;
    default: std::memcpy(to, from, size);
    }
}

}  // namespace

// The C calls of ParticleSystems's service records, each a named function.
struct ParticleSystemsCalls {
    // With no live ParticleSystems every handle is unknown, so the calls below can test the result
    // alone and use `current` freely once it is not null.
    static ParticleSystemModel *system(KhParticleSystem *handle) { return current ? current->system(handle) : nullptr; }
    static ParticleBufferModel *buffer(KhParticleBuffer *handle) { return current ? current->buffer(handle) : nullptr; }
    static KhParticleSystem *handle(ParticleSystemModel *system) {
        return reinterpret_cast<KhParticleSystem *>(system);
    }
    static KhParticleBuffer *handle(ParticleBufferModel *buffer) {
        return reinterpret_cast<KhParticleBuffer *>(buffer);
    }
    // Takes ownership of a new buffer, sizes it to the system's present count with zeros and
    // registers it as live. Type and components must be set beforehand, as they decide the size.
    // The returned pointer stays valid when the vector grows, because the vector moves only the
    // unique_ptr and not the model.
    static ParticleBufferModel *keep(ParticleSystemModel &system, std::unique_ptr<ParticleBufferModel> buffer) {
        buffer->bytes.assign(static_cast<std::size_t>(system.count) * buffer->particleSize(), 0);
        current->liveBuffers_.insert(buffer.get());
        system.buffers.push_back(std::move(buffer));
        return system.buffers.back().get();
    }
    // Every buffer holds `count` particles; new ones are zero.
    static void resize(ParticleSystemModel &system, int count) {
        // Count and buffer sizes change together here; code that sets one without the other breaks
        // the bounds checks and the printing. Values of particles below the new count are kept.
        system.count = count;
        for (const auto &buffer : system.buffers)
            buffer->bytes.resize(static_cast<std::size_t>(count) * buffer->particleSize(), 0);
    }

    static KhParticleSystem *particlesCreate(int flags, int particleType) {
        if (!current)
            return nullptr;
        auto made = std::make_unique<ParticleSystemModel>();
        made->bufferFlags = flags;
        made->particleType = particleType;
        // The reference is taken before the move, after which `made` is empty. It remains good
        // because the model itself stays where it was allocated.
        ParticleSystemModel &system = *made;
        current->systems_.push_back(std::move(made));
        for (const StandardBuffer &standard : kStandard)
            if (flags & standard.flag) {
                auto buffer = std::make_unique<ParticleBufferModel>();
                buffer->flag = standard.flag;
                buffer->name = standard.name;
                buffer->dataType = standard.dataType;
                buffer->components = standard.components;
                keep(system, std::move(buffer));
            }
        return handle(&system);
    }

    // Returns 1 when a system was destroyed and 0 for an unknown handle, so a second destroy of
    // the same handle does nothing unless a new system has taken that address.
    static int particlesDestroy(KhParticleSystem *handle) {
        ParticleSystemModel *found = system(handle);
        if (!found)
            return 0;
        // The buffers leave the live set while their addresses can still be read from the system;
        // the erase below frees them.
        for (const auto &buffer : found->buffers)
            current->liveBuffers_.erase(buffer.get());
        // The lookup cache must be emptied too, or buffer() would go on accepting handles to freed
        // buffers without consulting the live set.
        current->recentlyLive_.fill(nullptr);
        std::erase_if(current->systems_, [found](const auto &owned) { return owned.get() == found; });
        return 1;
    }

    static int particlesInit(KhParticleSystem *handle, int count) {
        ParticleSystemModel *found = system(handle);
        if (!found || count < 0 || count > kMaxParticles)
            return 0;
        // Going through zero first clears every value. A direct resize from 10 to 20 would keep
        // the first 10 particles' old values and zero only the new ones. A refused count leaves
        // the system as it was.
        resize(*found, 0);
        resize(*found, count);
        return 1;
    }

    static void particlesCleanup(KhParticleSystem *handle) {
        if (ParticleSystemModel *found = system(handle)) {
            // Only the particles go, and shrink_to_fit asks for their memory back. The system, its
            // buffers and their handles stay usable, and a later init or added particle fills them
            // again.
            resize(*found, 0);
            for (const auto &buffer : found->buffers)
                buffer->bytes.shrink_to_fit();
        }
    }

    // Saved form: the particle count and the number of buffers; then per
    // buffer its name, its flag, type and count of values, and one line of
    // values per particle.
    static void particlesSave(KhParticleSystem *handle, KhSaveState *state) {
        ParticleSystemModel *found = system(handle);
        // All four writers are required up front, even if the system needs only some of them, so a
        // state lacking one gets no partial output.
        if (!found || !state || !state->writeI4 || !state->writeString || !state->writeFloats || !state->writeU1)
            return;
        const int header[2] = {found->count, static_cast<int>(found->buffers.size())};
        state->writeI4(state->data, header, 2);
        for (const auto &buffer : found->buffers) {
            state->writeString(state->data, buffer->name.c_str());
            // Added buffers carry flag 0, which tells the loader to look for them by name. Two
            // particles with positions alone are written as the header 2 and 1, the name, these
            // three numbers, then two groups of three floats.
            const int desc[3] = {buffer->flag, buffer->dataType, buffer->components};
            state->writeI4(state->data, desc, 3);
            for (int i = 0; i < found->count; ++i) {
                unsigned char *at = buffer->bytes.data() + static_cast<std::size_t>(i) * buffer->particleSize();
                writeValues(*state, *buffer, at);
            }
        }
    }

    // Writes one particle's values through the writer for their type. Bytes go out straight from
    // storage, while ints and floats pass through a typed array first. kMaxComponents bounds those
    // arrays, and particlesAddBuffer holds to the same limit.
    static void writeValues(KhSaveState &state, const ParticleBufferModel &buffer, unsigned char *at) {
        if (buffer.dataType == KH_BUFFER_BYTE) {
            state.writeU1(state.data, at, buffer.components);
            return;
        }
        if (buffer.dataType == KH_BUFFER_INT) {
            int values[kMaxComponents];
            std::memcpy(values, at, buffer.particleSize());
            state.writeI4(state.data, values, buffer.components);
            return;
        }
        float values[kMaxComponents];
        std::memcpy(values, at, buffer.particleSize());
        state.writeFloats(state.data, values, buffer.components);
    }

    // Reads one particle into a zeroed local array and copies it to storage only when all n values
    // arrived. A short read therefore returns false and leaves that particle's old values whole.
    static bool readValues(KhLoadState &state, const ParticleBufferModel &buffer, unsigned char *at) {
        const int n = buffer.components;
        if (buffer.dataType == KH_BUFFER_BYTE) {
            unsigned char values[kMaxComponents] = {};
            if (state.readU1(state.data, values, n) != n)
                return false;
            std::memcpy(at, values, buffer.particleSize());
        } else if (buffer.dataType == KH_BUFFER_INT) {
            int values[kMaxComponents] = {};
            if (state.readI4(state.data, values, n) != n)
                return false;
            std::memcpy(at, values, buffer.particleSize());
        } else {
            float values[kMaxComponents] = {};
            if (state.readFloats(state.data, values, n) != n)
                return false;
            std::memcpy(at, values, buffer.particleSize());
        }
        return true;
    }

    // Reads what save wrote into the system: its particles take the saved
    // count, each saved buffer fills the system's buffer of that flag (or
    // name, added when missing). Reading stops at the first value that does
    // not read; what was read stays.
    static void particlesLoad(KhParticleSystem *handle, KhLoadState *state) {
        ParticleSystemModel *found = system(handle);
        if (!found || !state || !state->readI4 || !state->readString || !state->readFloats || !state->readU1)
            return;
        int header[2] = {};
        // The counts come from the saved data, so they are checked before anything is resized. A
        // header that fails leaves the system untouched.
        if (state->readI4(state->data, header, 2) != 2 || header[0] < 0 || header[0] > kMaxParticles || header[1] < 0 ||
            header[1] > kMaxLoadedBuffers)
            return;
        resize(*found, header[0]);
        for (int b = 0; b < header[1]; ++b) {
            char name[KH_LOAD_STRING_MAX] = {};
            int desc[3] = {};
            if (state->readString(state->data, name, sizeof name) < 0 || state->readI4(state->data, desc, 3) != 3)
                return;
            ParticleBufferModel *target = nullptr;
            // A non-zero flag only finds a buffer the system was created with. When there is none
            // the target is null and loading ends, since skipping would need the values to be read
            // past. Added buffers are created on demand instead.
            if (desc[0] != 0)
                target = buffer(particlesBuffer(handle, desc[0]));
            else
                target = buffer(particlesAddedBuffer(*found, name, desc[1], desc[2]));
            // The shape must match exactly because the reads below follow the target's type and
            // component count. Saved groups of four floats read into a three-float buffer would
            // shift every value after the first particle.
            if (!target || target->dataType != desc[1] || target->components != desc[2])
                return;  // values of another shape cannot be placed
            for (int i = 0; i < found->count; ++i)
                if (!readValues(*state, *target,
                                target->bytes.data() + static_cast<std::size_t>(i) * target->particleSize()))
                    return;
        }
    }

    // Finds an added buffer by name or makes one. Only flag 0 is considered, so an added buffer
    // that happens to be called "position" is not confused with the standard one.
    static KhParticleBuffer *particlesAddedBuffer(ParticleSystemModel &system, const char *name, int dataType,
                                                  int components) {
        for (const auto &buffer : system.buffers)
            if (buffer->flag == 0 && buffer->name == name)
                return ParticleSystemsCalls::handle(buffer.get());
        return particlesAddBuffer(ParticleSystemsCalls::handle(&system),
                                  KhParticleBufferDesc{name, dataType, components});
    }

    static int particlesCount(KhParticleSystem *handle) {
        ParticleSystemModel *found = system(handle);
        return found ? found->count : 0;
    }

    // An item is listed at most once per system, so attaching it twice has no further effect. One
    // item may belong to several systems, and one system to several items.
    static void particlesAttach(KhParticleSystem *handle, KhItemId item) {
        ParticleSystemModel *found = system(handle);
        if (found && item != KH_NO_ITEM &&
            std::find(found->items.begin(), found->items.end(), item) == found->items.end())
            found->items.push_back(item);
    }

    static void particlesDetach(KhParticleSystem *handle, KhItemId item) {
        if (ParticleSystemModel *found = system(handle))
            std::erase(found->items, item);
    }

    static KhParticleSystem **particlesSystemsOf(KhItemId item) {
        if (!current)
            return nullptr;
        // The array belongs to the live ParticleSystems and is rewritten by the next call, so a
        // caller must finish with it or copy it before asking again.
        std::vector<KhParticleSystem *> &list = current->lastList_;
        list.clear();
        // The const_cast is sound because the models are owned as non-const objects; systemsOf
        // merely hands them out as const.
        for (const ParticleSystemModel *found : current->systemsOf(item))
            list.push_back(handle(const_cast<ParticleSystemModel *>(found)));
        // The null entry ends the list. An item without systems thus gets a list holding just the
        // null, while a null list means there is no live ParticleSystems.
        list.push_back(nullptr);
        return list.data();
    }

    // Adds a named buffer with zeros for the particles already present. A missing name, an unknown
    // type or a component count outside 1 to 64 gives nullptr and adds nothing.
    static KhParticleBuffer *particlesAddBuffer(KhParticleSystem *handle, KhParticleBufferDesc desc) {
        ParticleSystemModel *found = system(handle);
        if (!found || !desc.name || desc.components < 1 || desc.components > kMaxComponents ||
            (desc.dataType != KH_BUFFER_FLOAT && desc.dataType != KH_BUFFER_INT && desc.dataType != KH_BUFFER_BYTE))
            return nullptr;
        auto buffer = std::make_unique<ParticleBufferModel>();
        buffer->name = desc.name;
        buffer->dataType = desc.dataType;
        buffer->components = desc.components;
        // The function is qualified because the parameter `handle` hides it in this scope.
        return ParticleSystemsCalls::handle(keep(*found, std::move(buffer)));
    }

    // Flag 0 is ruled out because it marks every added buffer and would match whichever came
    // first. The match is by equality, so a combination of flags finds nothing.
    static KhParticleBuffer *particlesBuffer(KhParticleSystem *handle, int flag) {
        if (ParticleSystemModel *found = system(handle))
            for (const auto &buffer : found->buffers)
                if (buffer->flag != 0 && buffer->flag == flag)
                    return ParticleSystemsCalls::handle(buffer.get());
        return nullptr;
    }

    // Copies the whole buffer, so `data` must hold count times particle size bytes: 120 for ten
    // positions. The same size applies to the caller's memory in particlesGetBufferData.
    static void particlesSetBufferData(KhParticleBuffer *handle, void *data) {
        ParticleBufferModel *found = buffer(handle);
        if (found && data && !found->bytes.empty())
            std::memcpy(found->bytes.data(), data, found->bytes.size());
    }

    static void particlesGetBufferData(KhParticleBuffer *handle, void *data) {
        ParticleBufferModel *found = buffer(handle);
        if (found && data && !found->bytes.empty())
            std::memcpy(data, found->bytes.data(), found->bytes.size());
    }

    // Returns the new particle's index, which is the old count: with 5 particles it returns 5 and
    // the count becomes 6. Its values are zero in every buffer. An unknown handle or a full system
    // gives -1.
    static int particlesAddParticle(KhParticleSystem *handle) {
        ParticleSystemModel *found = system(handle);
        if (!found || found->count >= kMaxParticles)
            return -1;
        const int index = found->count;
        resize(*found, index + 1);
        return index;
    }

    static void particlesSetParticle(KhParticleBuffer *handle, int index, void *value) {
        ParticleBufferModel *found = buffer(handle);
        const std::size_t size = found ? found->particleSize() : 0;
        // The bound comes from the bytes, as a buffer does not know its system. With ten positions
        // of 12 bytes, index 9 ends at 9 * 12 + 12 = 120 and fits; index 10 would end at 132 and
        // is ignored.
        if (!found || !value || index < 0 || static_cast<std::size_t>(index) * size + size > found->bytes.size())
            return;
        copyParticle(found->bytes.data() + static_cast<std::size_t>(index) * size, value, size);
    }

    static void particlesGetParticle(KhParticleBuffer *handle, int index, void *value) {
        ParticleBufferModel *found = buffer(handle);
        const std::size_t size = found ? found->particleSize() : 0;
        // On a refused index or handle the caller's memory is left as it was, not zeroed.
        if (!found || !value || index < 0 || static_cast<std::size_t>(index) * size + size > found->bytes.size())
            return;
        copyParticle(value, found->bytes.data() + static_cast<std::size_t>(index) * size, size);
    }

    // The later particles move down one index.
    static void particlesRemoveParticle(KhParticleSystem *handle, int index) {
        ParticleSystemModel *found = system(handle);
        if (!found || index < 0 || index >= found->count)
            return;
        if (index == found->count - 1) {
            resize(*found, index);  // the last one: nothing moves
            return;
        }
        // Every buffer drops the same index, which keeps each particle's properties aligned.
        // Removing index 1 from four positions erases bytes 12 to 23 and leaves 36.
        for (const auto &buffer : found->buffers) {
            const std::size_t size = buffer->particleSize();
            const auto at = buffer->bytes.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(index) * size);
            buffer->bytes.erase(at, at + static_cast<std::ptrdiff_t>(size));
        }
        // The buffers are already one particle shorter, so only the count is left to adjust;
        // calling resize with the old count would add a zero particle at the end.
        --found->count;
    }
};

ParticleSystems::ParticleSystems() {
    using C = ParticleSystemsCalls;
    // The newest object takes over the calls, and handles from an earlier one are then unknown to
    // them.
    current = this;
    service_.create = C::particlesCreate;
    service_.destroy = C::particlesDestroy;
    service_.init = C::particlesInit;
    service_.cleanup = C::particlesCleanup;
    service_.load = C::particlesLoad;
    service_.save = C::particlesSave;
    service_.count = C::particlesCount;
    service_.attach = C::particlesAttach;
    service_.detach = C::particlesDetach;
    service_.systemsOf = C::particlesSystemsOf;
    service_.addBuffer = C::particlesAddBuffer;
    service_.buffer = C::particlesBuffer;
    service_.setBufferData = C::particlesSetBufferData;
    service_.getBufferData = C::particlesGetBufferData;
    service_.addParticle = C::particlesAddParticle;
    service_.setParticle = C::particlesSetParticle;
    service_.getParticle = C::particlesGetParticle;
    service_.removeParticle = C::particlesRemoveParticle;
}

ParticleSystems::~ParticleSystems() {
    // The pointer is cleared only by its present holder, so destroying an older object does not
    // cut off a newer one.
    if (current == this)
        current = nullptr;
}

// The handle is compared with the addresses of owned systems and never dereferenced, so a stale or
// null one is harmless to look up. The search is linear in the number of systems.
ParticleSystemModel *ParticleSystems::system(KhParticleSystem *handle) const {
    for (const auto &system : systems_)
        if (reinterpret_cast<KhParticleSystem *>(system.get()) == handle)
            return system.get();
    return nullptr;
}

ParticleBufferModel *ParticleSystems::buffer(KhParticleBuffer *handle) const {
    auto *buffer = reinterpret_cast<ParticleBufferModel *>(handle);
    // A small cache in front of the live set, for callers that get or set particles one at a time.
    // The low four address bits are dropped since heap blocks are usually aligned to 16 bytes:
    // address 0x1230 gives 291, then taken modulo the number of slots. Buffers sharing a slot just
    // replace each other.
    const void *&recent = recentlyLive_[(reinterpret_cast<std::uintptr_t>(handle) >> 4) % recentlyLive_.size()];
    // The null test matters because an empty slot holds null and would otherwise accept a null
    // handle.
    if (handle != nullptr && recent == handle)
        return buffer;
    if (!liveBuffers_.contains(buffer))
        return nullptr;
    recent = handle;
    return buffer;
}

std::vector<const ParticleSystemModel *> ParticleSystems::systems() const {
    std::vector<const ParticleSystemModel *> result;
    for (const auto &system : systems_)
        result.push_back(system.get());
    return result;
}

// Results follow creation order, which gives the printed system numbers their meaning. KH_NO_ITEM
// matches nothing.
std::vector<const ParticleSystemModel *> ParticleSystems::systemsOf(KhItemId item) const {
    std::vector<const ParticleSystemModel *> result;
    for (const auto &system : systems_)
        if (item != KH_NO_ITEM && std::find(system->items.begin(), system->items.end(), item) != system->items.end())
            result.push_back(system.get());
    return result;
}

// Systems outlive their items: one left with no item keeps its particles and handle until it is
// destroyed.
void ParticleSystems::detachItem(KhItemId item) {
    for (const auto &system : systems_)
        std::erase(system->items, item);
}

void ParticleSystems::detachAll() {
    for (const auto &system : systems_)
        system->items.clear();
}

// Gives one line without a newline, such as "2 particles: position(float x3) id(int x1)".
std::string ParticleSystems::printSummary(const ParticleSystemModel &system) {
    std::string out = std::to_string(system.count) + " particles:";
    for (const auto &buffer : system.buffers)
        out += " " + buffer->name + "(" + typeName(buffer->dataType) + " x" + std::to_string(buffer->components) + ")";
    return out;
}

std::string ParticleSystems::printParticle(const ParticleSystemModel &system, int index,
                                           const std::vector<std::string> &names) {
    // This check is what allows print to index the bytes directly. An empty system refuses every
    // index, including 0.
    if (index < 0 || index >= system.count)
        throw std::out_of_range("particle " + std::to_string(index) + " is outside the " +
                                std::to_string(system.count) + " particles");
    std::string out;
    if (names.empty()) {
        for (const auto &buffer : system.buffers)
            out += buffer->name + " " + buffer->print(index) + "\n";
        return out;
    }
    // Lines follow the order of the request, and a name given twice is printed twice. One unknown
    // name throws, so no partial text is returned.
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
    // Numbers start at 1 and count only this item's systems, so the same system can have different
    // numbers under different items.
    int number = 0;
    for (const ParticleSystemModel *system : systemsOf(item))
        out += "system " + std::to_string(++number) + ": " + printSummary(*system) + "\n";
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
            // The range error is turned into a HostError that says which system failed. Text
            // gathered from earlier systems is dropped, so an index must exist in every system of
            // the item.
            throw HostError(std::string("System ") + std::to_string(number) + ": " + error.what() + ".");
        }
    }
    if (number == 0)
        throw HostError("The item carries no particle system.");
    return out;
}

}  // namespace kestrano::headless
