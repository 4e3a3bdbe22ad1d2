// "Texture Functions 4": the textures of surface channels and their layers.
#ifndef KESTRANO_HEADLESS_TEXTURES_H
#define KESTRANO_HEADLESS_TEXTURES_H

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "headless/images.h"
#include "headless/surfaces.h"
#include "hostapi/surfaces.h"

namespace kestrano::headless {

/// One layer. Planar, cylindrical and spherical projections map a point
/// moved by `-center` and divided by `size` (per axis; 0 counts as 1).
struct TextureLayerModel {
    int type = KH_LAYER_IMAGE;
    int projection = KH_PROJECTION_PLANAR;
    int axis = KH_AXIS_X;
    std::array<double, 3> center{};
    std::array<double, 3> size{1.0, 1.0, 1.0};
    ImageModel *image = nullptr;
    std::string uvMap;
};

struct TextureModel {
    SurfaceModel *surface = nullptr;
    std::string channel;
    std::vector<std::unique_ptr<TextureLayerModel>> layers;  ///< bottom first
};

/// The u and v a projection gives point `p` of the object (see
/// TextureLayerModel); none for the UV and front projections.
///   planar: u, v along the two other axes ((Y, Z) for X, (X, Z) for Y,
///     (X, Y) for Z), each + 0.5;
///   cylindrical around the axis: u = the angle around it / 2 pi + 0.5 (from
///     the next axis towards the one after, cyclically), v along it + 0.5;
///   spherical: u as cylindrical, v = the elevation above the plane across
///     the axis / pi + 0.5;
///   cubic: planar along the axis on which the point lies farthest out.
std::optional<std::array<double, 2>> projectedUv(const TextureLayerModel &layer, const std::array<double, 3> &p);

struct TexturesCalls;

/// Every surface has a "BaseColor" texture (made empty when first asked
/// for) unless a test withholds it; other channels have none. The service
/// answers for the Textures made last of those alive (made and destroyed in
/// nested order), or safely for none. A layer's UV map is kept by name; the
/// module sees it as the vertex map identifier of a "TXUV" map.
class Textures {
public:
    /// Both are borrowed and outlive this.
    Textures(Surfaces &surfaces, Images &images);
    ~Textures();
    Textures(const Textures &) = delete;
    Textures &operator=(const Textures &) = delete;

    /// The group the service calls answer for, or nullptr.
    static Textures *current() { return current_; }

    KhTextureService *service() { return &service_; }

    /// The channel's texture; nullptr when the channel has none.
    TextureModel *texture(SurfaceModel &surface, const std::string &channel);
    /// nullptr when the texture was never asked for.
    const TextureModel *find(const SurfaceModel &surface, const std::string &channel) const;
    /// From now on the surface's channel has no texture (a host that refuses).
    void withhold(const SurfaceModel &surface, const std::string &channel);
    TextureLayerModel &addLayer(TextureModel &texture, int type);
    TextureLayerModel *layer(KhTextureLayer *handle) const;
    static KhTextureLayer *handle(TextureLayerModel &layer) { return reinterpret_cast<KhTextureLayer *>(&layer); }
    TextureModel *texture(KhTexture *handle) const;
    static KhTexture *handle(TextureModel &texture) { return reinterpret_cast<KhTexture *>(&texture); }

    /// `texture FILE SURFACE CHANNEL` per texture, then one line per layer:
    /// `  layer TYPE projection P axis A image PATH uv MAP`.
    std::string print() const;

private:
    friend struct TexturesCalls;

    Surfaces &surfaces_;
    Images &images_;
    std::vector<std::unique_ptr<TextureModel>> textures_;
    std::set<std::pair<const SurfaceModel *, std::string>> withheld_;
    KhTextureService service_{};
    Textures *previous_ = nullptr;
    static inline Textures *current_ = nullptr;
};

}  // namespace kestrano::headless

#endif
