// The image table of an engine context.
#include "engine/gl/image_system.h"

#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/gl/image.h"
#include "engine/services/fs/file_system.h"

#include <utility>

namespace larch {
namespace {

// A file made for image sources alone, removed with its last holder.
class OwnedImageFile {
public:
    explicit OwnedImageFile(std::string path) : path_(std::move(path)) {}
    ~OwnedImageFile() { FileSystem::removeFile(path_); }
    // A copy would remove the file at its own end, while other holders might still need it.
    OwnedImageFile(const OwnedImageFile&) = delete;
    OwnedImageFile& operator=(const OwnedImageFile&) = delete;

private:
    std::string path_;
};

}  // namespace

ImageSystem::ImageSystem() { images_.max_load_factor(1.0f); }

ImageSystem::~ImageSystem() { images_.clear(); }

void ImageSystem::registerImage(Image* image) {
    // The first image under an id stays: try_emplace leaves an existing entry as it is.
    if (image) images_.try_emplace(image->imageId(), image);
}

void ImageSystem::unregisterImage(Image* image) {
    if (!image) return;
    auto found = images_.find(image->imageId());
    // The pointer is compared too, so an image whose id belongs to another one cannot erase that
    // entry.
    if (found == images_.end() || found->second != image) {
        LARCH_LOGE("Deleting image FAILED! Image object img is not in the cache. img:%p", static_cast<void*>(image));
        return;
    }
    images_.erase(found);
}

Image* ImageSystem::findImage(uint32_t id) const {
    auto found = images_.find(id);
    return found == images_.end() ? nullptr : found->second;
}

std::shared_ptr<const void> ImageSystem::holdOwnedFile(std::string_view path) {
    // The table holds only weak references and so keeps no file alive. Entries whose holders are
    // gone are swept on each call, which stops the map from growing with every path ever used.
    std::erase_if(ownedFiles_, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<const void>& slot = ownedFiles_[std::string(path)];
    if (std::shared_ptr<const void> held = slot.lock()) return held;
    // The shared pointer remembers the real type, so the file is still removed when the last const
    // void holder goes.
    auto held = std::make_shared<const OwnedImageFile>(std::string(path));
    slot = held;
    return held;
}

ImageSystem* ImageSystem::current() {
    NativeContext* context = NativeContext::current();
    return context ? context->imageSystem.get() : nullptr;
}

}  // namespace larch
