/*
 * Holds the textures of surface channels with their layers, and serves them to modules through a C
 * service record. Service calls turn handles back into models by searching the owned lists, so an
 * unknown handle gets a neutral answer and changes nothing. Surfaces and images are borrowed from
 * their own stores, while textures own their layers. UV evaluation runs separately, as a pure
 * function of a layer's settings and a point.
 */
#include "headless/textures.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace kestrano::headless {

namespace {

Textures &self(void *host) { return *static_cast<Textures *>(host); }

constexpr const char *kColorChannel = "BaseColor";

}  // namespace

// Moves the point into the layer's own space first, then picks the formula by projection. The
// results are not wrapped or clamped, so planar values outside 0 to 1 are normal for points beyond
// the layer's size.
std::optional<std::array<double, 2>> projectedUv(const TextureLayerModel &layer, const std::array<double, 3> &p) {
    std::array<double, 3> q{};
    for (std::size_t k = 0; k < 3; ++k) {
        // A zero size counts as 1 to keep the division finite.
        const double size = layer.size[k] == 0.0 ? 1.0 : layer.size[k];
        q[k] = (p[k] - layer.center[k]) / size;
    }
    // An axis outside X to Z falls back to index 0, which keeps the array lookups below in range.
    std::size_t axis = layer.axis >= KH_AXIS_X && layer.axis <= KH_AXIS_Z ? static_cast<std::size_t>(layer.axis) : 0;
    // Takes the two axes other than `a`, lower index first. For axis 2 with center 0 and size 2,
    // the point (1, 0.5, 0) becomes (0.5, 0.25, 0) and gives u 1.0, v 0.75.
    const auto planar = [&](std::size_t a) -> std::array<double, 2> {
        const std::size_t u = a == 0 ? 1 : 0;
        const std::size_t v = a == 2 ? 1 : 2;
        return {q[u] + 0.5, q[v] + 0.5};
    };
    const std::size_t next = (axis + 1) % 3;
    const std::size_t after = (axis + 2) % 3;
    // atan2 spans -pi to pi, so `around` runs from 0 to 1. For axis 1 the angle starts at Z and
    // turns towards X: a point on +Z gives 0.5 and one on +X gives 0.75. On the axis itself the
    // angle is 0, so u is 0.5.
    const double around = std::atan2(q[after], q[next]) / (2.0 * std::numbers::pi) + 0.5;
    switch (layer.projection) {
    case KH_PROJECTION_PLANAR: return planar(axis);
    case KH_PROJECTION_CYLINDRICAL: return std::array<double, 2>{around, q[axis] + 0.5};
    // The hypot is never negative, which limits the elevation to a quarter turn either way: v is 0
    // and 1 at the two poles and 0.5 on the plane between them.
    case KH_PROJECTION_SPHERICAL:
        return std::array<double, 2>{around,
                                     std::atan2(q[axis], std::hypot(q[next], q[after])) / std::numbers::pi + 0.5};
    case KH_PROJECTION_CUBIC:
        // Replaces the layer's axis with the one of largest scaled distance. The strict comparison
        // lets the lower axis win a tie: (0.2, -0.6, 0.6) picks axis 1 and gives u 0.7, v 1.1.
        axis = 0;
        for (std::size_t k = 1; k < 3; ++k)
            if (std::fabs(q[k]) > std::fabs(q[axis]))
                axis = k;
        return planar(axis);
    default: return std::nullopt;
    }
}

struct TexturesCalls {
    // May create the texture, since it goes through texture(). A null channel is stopped here,
    // before it could be turned into a std::string.
    static KhTexture *surfaceTexture(void *host, KhSurface *surfaceHandle, const char *channel) {
        SurfaceModel *surface = self(host).surfaces_.surface(surfaceHandle);
        TextureModel *texture = surface && channel ? self(host).texture(*surface, channel) : nullptr;
        return texture ? Textures::handle(*texture) : nullptr;
    }
    static KhTextureLayer *firstLayer(void *host, KhTexture *handle) {
        TextureModel *texture = self(host).texture(handle);
        return texture && !texture->layers.empty() ? Textures::handle(*texture->layers.front()) : nullptr;
    }
    // A layer handle does not say which texture it is in, so the search covers the textures in
    // turn. The last layer and an unknown handle both give nullptr.
    static KhTextureLayer *nextLayer(void *host, KhTextureLayer *handle) {
        for (const auto &texture : self(host).textures_)
            for (std::size_t i = 0; i < texture->layers.size(); ++i)
                if (Textures::handle(*texture->layers[i]) == handle)
                    return i + 1 < texture->layers.size() ? Textures::handle(*texture->layers[i + 1]) : nullptr;
        return nullptr;
    }
    // The type range is checked here, for module calls; Textures::addLayer stores whatever type it
    // is given.
    static KhTextureLayer *addLayer(void *host, KhTexture *handle, int type) {
        TextureModel *texture = self(host).texture(handle);
        if (!texture || type < KH_LAYER_IMAGE || type > KH_LAYER_GRADIENT)
            return nullptr;
        return Textures::handle(self(host).addLayer(*texture, type));
    }
    static int layerType(void *host, KhTextureLayer *handle) {
        TextureLayerModel *layer = self(host).layer(handle);
        return layer ? layer->type : -1;
    }
    static int projection(void *host, KhTextureLayer *handle) {
        TextureLayerModel *layer = self(host).layer(handle);
        return layer ? layer->projection : -1;
    }
    // A value out of range leaves the old projection in place, and the caller is not told.
    static void setProjection(void *host, KhTextureLayer *handle, int projection) {
        TextureLayerModel *layer = self(host).layer(handle);
        if (layer && projection >= KH_PROJECTION_PLANAR && projection <= KH_PROJECTION_UV)
            layer->projection = projection;
    }
    static int axis(void *host, KhTextureLayer *handle) {
        TextureLayerModel *layer = self(host).layer(handle);
        return layer ? layer->axis : -1;
    }
    static KhImage *image(void *host, KhTextureLayer *handle) {
        TextureLayerModel *layer = self(host).layer(handle);
        return layer && layer->image ? Images::handle(*layer->image) : nullptr;
    }
    static void setImage(void *host, KhTextureLayer *handle, KhImage *imageHandle) {
        TextureLayerModel *layer = self(host).layer(handle);
        // Only images of the list: a stray handle leaves the layer as it was.
        ImageModel *image = imageHandle ? self(host).images_.image(imageHandle) : nullptr;
        // A null handle passes this test and clears the image; that is how a layer loses its
        // picture.
        if (layer && (image || !imageHandle))
            layer->image = image;
    }
    static const char *uvMapName(void *host, KhTextureLayer *handle) {
        TextureLayerModel *layer = self(host).layer(handle);
        return layer ? layer->uvMap.c_str() : "";
    }
    // A null name is stored as an empty one, because assigning a null pointer to a std::string is
    // not allowed.
    static void setUvMap(void *host, KhTextureLayer *handle, const char *name) {
        if (TextureLayerModel *layer = self(host).layer(handle))
            layer->uvMap = name ? name : "";
    }
    // Returns 1 only when `uv` was written; on 0 the caller's array is untouched.
    static int evaluateUv(void *host, KhTextureLayer *handle, const double position[3], double uv[2]) {
        TextureLayerModel *layer = self(host).layer(handle);
        if (!layer || !position || !uv)
            return 0;
        const std::optional<std::array<double, 2>> mapped =
            projectedUv(*layer, {position[0], position[1], position[2]});
        if (!mapped)
            return 0;
        uv[0] = (*mapped)[0];
        uv[1] = (*mapped)[1];
        return 1;
    }
};

Textures::Textures(Surfaces &surfaces, Images &images) : surfaces_(surfaces), images_(images) {
    service_.host = this;
    service_.surfaceTexture = TexturesCalls::surfaceTexture;
    service_.firstLayer = TexturesCalls::firstLayer;
    service_.nextLayer = TexturesCalls::nextLayer;
    service_.addLayer = TexturesCalls::addLayer;
    service_.layerType = TexturesCalls::layerType;
    service_.projection = TexturesCalls::projection;
    service_.setProjection = TexturesCalls::setProjection;
    service_.axis = TexturesCalls::axis;
    service_.image = TexturesCalls::image;
    service_.setImage = TexturesCalls::setImage;
    service_.uvMapName = TexturesCalls::uvMapName;
    service_.setUvMap = TexturesCalls::setUvMap;
    service_.evaluateUv = TexturesCalls::evaluateUv;
}

// Looks for an existing texture first and creates one only for the color channel. Textures are
// held by unique_ptr, so the returned pointer survives later additions.
TextureModel *Textures::texture(SurfaceModel &surface, const std::string &channel) {
    for (const auto &texture : textures_)
        if (texture->surface == &surface && texture->channel == channel)
            return texture.get();
    if (channel != kColorChannel || withheld_.count({&surface, channel}))
        return nullptr;
    textures_.push_back(std::make_unique<TextureModel>());
    textures_.back()->surface = &surface;
    textures_.back()->channel = channel;
    return textures_.back().get();
}

// Unlike texture(), creates nothing, so a lookup here does not alter what print() shows.
const TextureModel *Textures::find(const SurfaceModel &surface, const std::string &channel) const {
    for (const auto &texture : textures_)
        if (texture->surface == &surface && texture->channel == channel)
            return texture.get();
    return nullptr;
}

void Textures::withhold(const SurfaceModel &surface, const std::string &channel) {
    withheld_.insert({&surface, channel});
    // The existing texture has to go as well, because texture() searches the list before it looks
    // at `withheld_`. Its layers are freed with it, so pointers and handles to them must not be
    // kept.
    std::erase_if(textures_,
                  [&](const auto &texture) { return texture->surface == &surface && texture->channel == channel; });
}

// Appends at the top of the stack, as layers are stored bottom first.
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

TextureLayerModel *Textures::layer(KhTextureLayer *handle) const {
    for (const auto &texture : textures_)
        for (const auto &layer : texture->layers)
            if (Textures::handle(*layer) == handle)
                return layer.get();
    return nullptr;
}

// A missing image or UV map prints as nothing after its label, so the labels remain in place.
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
