/*
 * Keeps the list of images and answers the C service calls that read or extend it. The service's
 * functions carry no object pointer, so each reaches the list through the static current_, which
 * the constructor sets and the destructor restores. A KhImage handle is the address of an
 * ImageModel and is looked up in the list before use, so handles end with clear or with the list.
 */
#include "headless/images.h"

#include <cstdio>

namespace kestrano::headless {

namespace {

bool opensForReading(const std::string &path) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

}  // namespace

// The C calls of Images's service record, each a named function.
struct ImagesCalls {
    static ImageModel *find(KhImage *handle) {
        Images *images = Images::current();
        return images ? images->image(handle) : nullptr;
    }
    static KhImage *first() {
        Images *images = Images::current();
        return images && !images->images_.empty() ? Images::handle(*images->images_.front()) : nullptr;
    }
    static KhImage *next(KhImage *handle) {
        Images *images = Images::current();
        if (!images)
            return nullptr;
        const auto &all = images->images_;
        // Writing the bound as i + 1 keeps an empty list from wrapping below zero. The last image
        // and an unknown handle both end in nullptr.
        for (std::size_t i = 0; i + 1 < all.size(); ++i)
            if (Images::handle(*all[i]) == handle)
                return Images::handle(*all[i + 1]);
        return nullptr;
    }
    static KhImage *load(const char *path) {
        Images *images = Images::current();
        ImageModel *image = images && path ? images->load(path) : nullptr;
        return image ? Images::handle(*image) : nullptr;
    }
    static const char *name(KhImage *handle) {
        ImageModel *image = find(handle);
        return image ? image->name.c_str() : nullptr;
    }
    // A still shows the same file at every frame.
    static const char *fileName(KhImage *handle, int) {
        ImageModel *image = find(handle);
        return image ? image->path.c_str() : nullptr;
    }
};

Images::Images() : previous_(current_) {
    current_ = this;
    service_.first = ImagesCalls::first;
    service_.next = ImagesCalls::next;
    service_.load = ImagesCalls::load;
    service_.name = ImagesCalls::name;
    service_.fileName = ImagesCalls::fileName;
}

Images::~Images() {
    if (current_ == this)
        current_ = previous_;
}

ImageModel *Images::load(const std::string &path) {
    // Paths match as exact text and before the disk is touched, so a repeated load gives the same
    // ImageModel even if its file no longer opens.
    for (const auto &image : images_)
        if (image->path == path)
            return image.get();
    if (path.empty() || !opensForReading(path))
        return nullptr;
    // Either separator counts: in "shots/sky.png" the slash is at 5, so the name starts at 6 and
    // is "sky.png".
    const std::size_t slash = path.find_last_of("/\\");
    // Each model has its own allocation, so handles stay valid when the vector grows.
    images_.push_back(
        std::make_unique<ImageModel>(ImageModel{path, slash == std::string::npos ? path : path.substr(slash + 1)}));
    return images_.back().get();
}

ImageModel *Images::image(KhImage *handle) const {
    for (const auto &image : images_)
        if (Images::handle(*image) == handle)
            return image.get();
    return nullptr;
}

std::string Images::print() const {
    std::string out;
    for (const auto &image : images_)
        out += "image " + image->path + "\n";
    return out;
}

}  // namespace kestrano::headless
