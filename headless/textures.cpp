/*
 * Holds the texture layers of surface channels, serves a module's C calls on them and maps points
 * to UV coordinates. A texture comes into being when its surface's colour channel is first asked
 * for, unless it was withheld; layers are then appended to it and set up through tagged
 * parameters, which evaluateUv passes to projectedUv. Handles are the addresses of separately
 * allocated models and are searched for among the textures of the current Textures before use. An
 * unknown handle therefore changes nothing and gets a null, zero or -1 answer where there is one.
 */
#include "headless/textures.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#include "headless/vertex_map_ids.h"

namespace kestrano::headless {

namespace {

// The one channel for which Textures::texture makes a texture on demand.
constexpr const char *kColorChannel = "BaseColor";

}  // namespace

// The point is first moved to the layer's center and divided by its size, so the box of that size
// around the center covers 0 to 1. With center 0, size 2 and planar axis index 2, the point (1,
// 0.5, 0) becomes (0.5, 0.25, 0) and maps to (1, 0.75).
std::optional<std::array<double, 2>> projectedUv(const TextureLayerModel &layer, const std::array<double, 3> &p) {
    std::array<double, 3> q{};
    for (std::size_t k = 0; k < 3; ++k) {
        // A size of zero counts as 1, which keeps the division below finite.
        const double size = layer.size[k] == 0.0 ? 1.0 : layer.size[k];
        q[k] = (p[k] - layer.center[k]) / size;
    }
    // An axis outside the known range falls back to 0, because the value is used to index q.
    std::size_t axis = layer.axis >= KH_AXIS_X && layer.axis <= KH_AXIS_Z ? static_cast<std::size_t>(layer.axis) : 0;
    const auto planar = [&](std::size_t a) -> std::array<double, 2> {
        // The two coordinates other than `a` are used in rising order: 1 and 2 for axis 0, 0 and 2
        // for axis 1, 0 and 1 for axis 2.
        const std::size_t u = a == 0 ? 1 : 0;
        const std::size_t v = a == 2 ? 1 : 2;
        return {q[u] + 0.5, q[v] + 0.5};
    };
    // The axes wrap round, so axis 1 takes 2 as next and 0 as after.
    const std::size_t next = (axis + 1) % 3;
    const std::size_t after = (axis + 2) % 3;
    // The angle about the axis, brought from -pi..pi to 0..1. A point along `next` has angle 0 and
    // gives 0.5, one along `after` has a quarter turn and gives 0.75.
    const double around = std::atan2(q[after], q[next]) / (2.0 * std::numbers::pi) + 0.5;
    switch (layer.projection) {
    case KH_PROJECTION_PLANAR: return planar(axis);
    case KH_PROJECTION_CYLINDRICAL: return std::array<double, 2>{around, q[axis] + 0.5};
    // The second value is the angle above the plane across the axis, brought from -pi/2..pi/2 to
    // 0..1: 0.5 in that plane, 1 at the positive pole.
    case KH_PROJECTION_SPHERICAL:
        return std::array<double, 2>{around,
                                     std::atan2(q[axis], std::hypot(q[next], q[after])) / std::numbers::pi + 0.5};
    case KH_PROJECTION_CUBIC:
        // Cubic ignores the layer's axis and projects along the coordinate of greatest magnitude,
        // the lower index winning a tie. For q = (0.2, -0.5, 0.1) that is axis 1, giving (0.7,
        // 0.6).
        axis = 0;
        for (std::size_t k = 1; k < 3; ++k)
            if (std::fabs(q[k]) > std::fabs(q[axis]))
                axis = k;
        return planar(axis);
    // No value tells the caller that this projection cannot be worked out from a position alone.
    default: return std::nullopt;
    }
}

// The C calls of Textures's service record, each a named function.
struct TexturesCalls {
    static TextureModel *find(KhTexture *handle) {
        Textures *textures = Textures::current();
        return textures ? textures->texture(handle) : nullptr;
    }
    static TextureLayerModel *findLayer(KhTextureLayer *handle) {
        Textures *textures = Textures::current();
        return textures ? textures->layer(handle) : nullptr;
    }

    static KhTextureLayer *firstLayer(KhTexture *handle) {
        TextureModel *texture = find(handle);
        return texture && !texture->layers.empty() ? Textures::handle(*texture->layers.front()) : nullptr;
    }
    static KhTextureLayer *lastLayer(KhTexture *handle) {
        TextureModel *texture = find(handle);
        return texture && !texture->layers.empty() ? Textures::handle(*texture->layers.back()) : nullptr;
    }
    // The layer must belong to the given texture: one from another texture gives nullptr, just as
    // the last layer does.
    static KhTextureLayer *nextLayer(KhTexture *handle, KhTextureLayer *layer) {
        TextureModel *texture = find(handle);
        if (!texture)
            return nullptr;
        for (std::size_t i = 0; i + 1 < texture->layers.size(); ++i)
            if (Textures::handle(*texture->layers[i]) == layer)
                return Textures::handle(*texture->layers[i + 1]);
        return nullptr;
    }
    static KhTextureLayer *addLayer(KhTexture *handle, int type) {
        TextureModel *texture = find(handle);
        // The layer types are accepted as one continuous range, so a type added outside these two
        // bounds would be refused here and in setLayerType.
        if (!texture || type < KH_LAYER_IMAGE || type > KH_LAYER_GRADIENT)
            return nullptr;
        return Textures::handle(Textures::current()->addLayer(*texture, type));
    }
    static void setLayerType(KhTextureLayer *handle, int type) {
        TextureLayerModel *layer = findLayer(handle);
        if (layer && type >= KH_LAYER_IMAGE && type <= KH_LAYER_GRADIENT)
            layer->type = type;
    }
    static int layerType(KhTextureLayer *handle) {
        TextureLayerModel *layer = findLayer(handle);
        return layer ? layer->type : -1;
    }

    // Parameters this host keeps; 1 when `data` was read or written.
    static int setParam(KhTextureLayer *handle, int tag, void *data) {
        TextureLayerModel *layer = findLayer(handle);
        // What `data` points to depends on the tag: three doubles for position and size, an int
        // for projection and axis, a handle for image and vertex map. Nothing here can check this,
        // so the caller must match them.
        if (!layer || !data)
            return 0;
        switch (tag) {
        case KH_TEXTURE_POSITION: std::memcpy(layer->center.data(), data, sizeof(double) * 3); return 1;
        case KH_TEXTURE_SIZE: std::memcpy(layer->size.data(), data, sizeof(double) * 3); return 1;
        case KH_TEXTURE_PROJECTION: {
            const int projection = *static_cast<const int *>(data);
            // The value is tested before it is stored, so a refused one leaves the layer's
            // projection as it was.
            if (projection < KH_PROJECTION_PLANAR || projection > KH_PROJECTION_UV)
                return 0;
            layer->projection = projection;
            return 1;
        }
        case KH_TEXTURE_AXIS: {
            const int axis = *static_cast<const int *>(data);
            if (axis < KH_AXIS_X || axis > KH_AXIS_Z)
                return 0;
            layer->axis = axis;
            return 1;
        }
        case KH_TEXTURE_IMAGE: {
            KhImage *given = *static_cast<KhImage *const *>(data);
            // Only images of the list: a stray handle leaves the layer as it was.
            ImageModel *image = given ? Textures::current()->images_.image(given) : nullptr;
            // A null handle is valid and clears the image; only a non-null handle missing from the
            // list is refused.
            if (given && !image)
                return 0;
            layer->image = image;
            return 1;
        }
        case KH_TEXTURE_VERTEX_MAP: {
            const KhVertexMap *given = *static_cast<KhVertexMap *const *>(data);
            const VertexMapKey *key = vertexMapKey(given);
            // Only maps of type "TXUV" are accepted, and a null one clears the setting.
            if (given && (!key || key->type != "TXUV"))
                return 0;
            // The map is kept by name, not by pointer; getParam gets an identifier again from the
            // type and this name.
            layer->uvMap = key ? key->name : "";
            return 1;
        }
        default: return 0;
        }
    }
    static int getParam(KhTextureLayer *handle, int tag, void *data) {
        TextureLayerModel *layer = findLayer(handle);
        if (!layer || !data)
            return 0;
        switch (tag) {
        case KH_TEXTURE_POSITION: std::memcpy(data, layer->center.data(), sizeof(double) * 3); return 1;
        case KH_TEXTURE_SIZE: std::memcpy(data, layer->size.data(), sizeof(double) * 3); return 1;
        case KH_TEXTURE_PROJECTION: *static_cast<int *>(data) = layer->projection; return 1;
        case KH_TEXTURE_AXIS: *static_cast<int *>(data) = layer->axis; return 1;
        case KH_TEXTURE_IMAGE:
            *static_cast<KhImage **>(data) = layer->image ? Images::handle(*layer->image) : nullptr;
            return 1;
        // An empty name means that no map is set and is answered with a null handle, still
        // returning 1.
        case KH_TEXTURE_VERTEX_MAP:
            *static_cast<KhVertexMap **>(data) = layer->uvMap.empty() ? nullptr : vertexMapId("TXUV", layer->uvMap);
            return 1;
        default: return 0;
        }
    }
    // The projection works on the point in the object's own coordinates; the
    // UV and front projections give nothing here and leave `uv` as it was.
    static void evaluateUv(KhTextureLayer *handle, int, int, double objectPosition[3], double[3], double uv[2]) {
        TextureLayerModel *layer = findLayer(handle);
        if (!layer || !objectPosition || !uv)
            return;
        const std::optional<std::array<double, 2>> mapped =
            projectedUv(*layer, {objectPosition[0], objectPosition[1], objectPosition[2]});
        // Leaving before the writes is what keeps the caller's `uv` intact when there is no
        // mapping.
        if (!mapped)
            return;
        uv[0] = (*mapped)[0];
        uv[1] = (*mapped)[1];
    }
};

// The former current_ is saved before the body replaces it, and the destructor puts it back, so
// instances must be destroyed in the reverse order of their making.
Textures::Textures(Surfaces &surfaces, Images &images) : surfaces_(surfaces), images_(images), previous_(current_) {
    current_ = this;
    service_.firstLayer = TexturesCalls::firstLayer;
    service_.lastLayer = TexturesCalls::lastLayer;
    service_.nextLayer = TexturesCalls::nextLayer;
    service_.addLayer = TexturesCalls::addLayer;
    service_.setLayerType = TexturesCalls::setLayerType;
    service_.layerType = TexturesCalls::layerType;
    service_.setParam = TexturesCalls::setParam;
    service_.getParam = TexturesCalls::getParam;
    service_.evaluateUv = TexturesCalls::evaluateUv;
}

Textures::~Textures() {
    if (current_ == this)
        current_ = previous_;
}

// An existing texture is returned whatever its channel; the colour channel and withheld tests
// decide only whether a missing one may be made. Callers who must not create anything use find.
TextureModel *Textures::texture(SurfaceModel &surface, const std::string &channel) {
    for (const auto &texture : textures_)
        if (texture->surface == &surface && texture->channel == channel)
            return texture.get();
    if (channel != kColorChannel || withheld_.count({&surface, channel}))
        return nullptr;
    textures_.push_back(std::make_unique<TextureModel>());
    // The texture refers to its surface by address, and print reads names through it, so the
    // surface must outlive the texture.
    textures_.back()->surface = &surface;
    textures_.back()->channel = channel;
    return textures_.back().get();
}

const TextureModel *Textures::find(const SurfaceModel &surface, const std::string &channel) const {
    for (const auto &texture : textures_)
        if (texture->surface == &surface && texture->channel == channel)
            return texture.get();
    return nullptr;
}

void Textures::withhold(const SurfaceModel &surface, const std::string &channel) {
    // The pair is recorded as well as erased, since otherwise the next request for the channel
    // would make the texture anew. The layers go with the texture, and pointers to either are
    // invalid afterwards.
    withheld_.insert({&surface, channel});
    std::erase_if(textures_,
                  [&](const auto &texture) { return texture->surface == &surface && texture->channel == channel; });
}

// The type is stored unchecked; the range test is in the service call, so direct callers must pass
// a valid one. The new layer becomes the last.
TextureLayerModel &Textures::addLayer(TextureModel &texture, int type) {
    texture.layers.push_back(std::make_unique<TextureLayerModel>());
    texture.layers.back()->type = type;
    return *texture.layers.back();
}

TextureModel *Textures::texture(KhTexture *handle) const {
    for (const auto &texture : textures_)
        if (Textures::handle(*texture) == handle)
            return texture.get();
    return nullptr;
}

// Layer handles come without their texture, so the layers of all textures are searched.
TextureLayerModel *Textures::layer(KhTextureLayer *handle) const {
    for (const auto &texture : textures_)
        for (const auto &layer : texture->layers)
            if (Textures::handle(*layer) == handle)
                return layer.get();
    return nullptr;
}

// Textures appear in the order they were made, each followed by its layers from first to last. A
// layer without an image or UV map prints an empty text after that word.
std::string Textures::print() const {
    std::string out;
    for (const auto &texture : textures_) {
        out += "texture " + texture->surface->objectFile + " " + texture->surface->name + " " + texture->channel + "\n";
        for (const auto &layer : texture->layers)
            out += "  layer " + std::to_string(layer->type) + " projection " + std::to_string(layer->projection) +
                   " axis " + std::to_string(layer->axis) + " image " + (layer->image ? layer->image->path : "") +
                   " uv " + layer->uvMap + "\n";
    }
    return out;
}

}  // namespace kestrano::headless
