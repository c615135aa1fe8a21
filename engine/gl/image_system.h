// The context's table of live images by image id, through which command streams name pictures.
// Main thread only (an owned file's hold may be let go on any thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace larch {

class Image;

class ImageSystem {
public:
    ImageSystem();
    // Empties the table; the images themselves are left alone.
    ~ImageSystem();
    ImageSystem(const ImageSystem&) = delete;
    ImageSystem& operator=(const ImageSystem&) = delete;

    // The engine-system start: nothing to do.
    bool start() { return true; }

    // Adds id -> image unless the id is present already.
    void registerImage(Image* image);
    // Erases the image's id; an absent id logs ERROR
    // "Deleting image FAILED! Image object img is not in the cache. img:%p".
    void unregisterImage(Image* image);
    // The image registered under `id`, or null.
    Image* findImage(uint32_t id) const;
    size_t size() const { return images_.size(); }
    // The hold on a file the engine made for image sources, shared by every image (and texture)
    // that reads it: the file is removed when the last holder lets go, on whatever thread.
    std::shared_ptr<const void> holdOwnedFile(std::string_view path);

    // The image system of the current context, or null when there is no context or it has none.
    static ImageSystem* current();

private:
    std::unordered_map<uint32_t, Image*> images_;
    std::unordered_map<std::string, std::weak_ptr<const void>> ownedFiles_;
};

}  // namespace larch
