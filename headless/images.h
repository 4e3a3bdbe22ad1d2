// "LW Image List 6": the images loaded into the scene, one per file.
#ifndef KESTRANO_HEADLESS_IMAGES_H
#define KESTRANO_HEADLESS_IMAGES_H

#include <memory>
#include <string>
#include <vector>

#include "hostapi/surfaces.h"

namespace kestrano::headless {

struct ImageModel {
    std::string path;
    /// Its name in the list: the file name without its folder.
    std::string name;
};

struct ImagesCalls;

/// Images are listed in the order loaded; a file is listed once. This host
/// does not decode images: a file that opens for reading loads. The service
/// answers for the Images made last of those alive (made and destroyed in
/// nested order), or safely for none.
class Images {
public:
    Images();
    ~Images();
    Images(const Images &) = delete;
    Images &operator=(const Images &) = delete;

    KhImageService *service() { return &service_; }
    /// The group the service calls answer for, or nullptr.
    static Images *current() { return current_; }

    /// The image of `path`, loaded when it is not listed yet; nullptr when
    /// the file does not open for reading.
    ImageModel *load(const std::string &path);
    /// nullptr for a handle this list did not give.
    ImageModel *image(KhImage *handle) const;
    static KhImage *handle(ImageModel &image) { return reinterpret_cast<KhImage *>(&image); }
    const std::vector<std::unique_ptr<ImageModel>> &images() const { return images_; }
    void clear() { images_.clear(); }

    /// `image PATH` per image.
    std::string print() const;

private:
    friend struct ImagesCalls;
    std::vector<std::unique_ptr<ImageModel>> images_;
    KhImageService service_{};
    Images *previous_ = nullptr;
    static inline Images *current_ = nullptr;
};

}  // namespace kestrano::headless

#endif
