/*
 * Interns pairs of type and name in one process-wide table guarded by a mutex, and hands out the
 * address of the stored entry, cast to an opaque handle, as the pair's identifier.
 */
#include "headless/vertex_map_ids.h"

#include <deque>
#include <mutex>

namespace kestrano::headless {
namespace {

struct Table {
    std::mutex lock;
    std::deque<VertexMapKey> keys;  // a deque keeps every key where it was made
};

Table &table() {
    static Table instance;
    return instance;
}

}  // namespace

KhVertexMap *vertexMapId(const std::string &type, const std::string &name) {
    Table &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    for (VertexMapKey &key : t.keys)
        if (key.type == type && key.name == name)
            return reinterpret_cast<KhVertexMap *>(&key);
    t.keys.push_back({type, name});
    return reinterpret_cast<KhVertexMap *>(&t.keys.back());
}

const VertexMapKey *vertexMapKey(const KhVertexMap *id) {
    if (id == nullptr)
        return nullptr;
    Table &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    // Compares addresses without reading through the given pointer, so an identifier that is not
    // in the table yields nullptr.
    for (const VertexMapKey &key : t.keys)
        if (reinterpret_cast<const KhVertexMap *>(&key) == id)
            return &key;
    return nullptr;
}

}  // namespace kestrano::headless
