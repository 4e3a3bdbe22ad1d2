/*
 * Keeps the list of loaded images and serves it to modules through a table of C callbacks. Each
 * callback gets the host pointer set in the constructor and turns it back into the Images object.
 * A handle is the address of its ImageModel.
 */
#include "headless/images.h"

#include <cstdio>

namespace kestrano::headless {

namespace {

Images &self(void *host) { return *static_cast<Images *>(host); }

bool opensForReading(const std::string &path) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

}  // namespace

struct ImagesCalls {
    static KhImage *load(void *host, const char *path) {
        ImageModel *image = path ? self(host).load(path) : nullptr;
        return image ? Images::handle(*image) : nullptr;
    }
    static const char *fileName(void *host, KhImage *handle) {
        ImageModel *image = self(host).image(handle);
        return image ? image->path.c_str() : nullptr;
    }
    static KhImage *first(void *host) {
        const auto &images = self(host).images_;
        return images.empty() ? nullptr : Images::handle(*images.front());
    }
    static KhImage *next(void *host, KhImage *handle) {
        const auto &images = self(host).images_;
        // Written as i + 1 < size so that an empty list does not wrap below zero; the last image
        // and an unknown handle both give nullptr.
        for (std::size_t i = 0; i + 1 < images.size(); ++i)
            if (Images::handle(*images[i]) == handle)
                return Images::handle(*images[i + 1]);
        return nullptr;
    }
};

Images::Images() {
    service_.host = this;
    service_.load = ImagesCalls::load;
    service_.fileName = ImagesCalls::fileName;
    service_.first = ImagesCalls::first;
    service_.next = ImagesCalls::next;
}

ImageModel *Images::load(const std::string &path) {
    // Paths are compared as text, so two spellings of one file make two entries.
    for (const auto &image : images_)
        if (image->path == path)
            return image.get();
    if (path.empty() || !opensForReading(path))
        return nullptr;
    // Each model is allocated on its own, so handles stay valid when the vector grows.
    images_.push_back(std::make_unique<ImageModel>(ImageModel{path}));
    return images_.back().get();
}

ImageModel *Images::image(KhImage *handle) const {
    // Only compares addresses and never reads through the handle.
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
