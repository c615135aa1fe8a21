// The image table of an engine context.
#include "engine/gl/image_system.h"

#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/gl/image.h"

namespace larch {

ImageSystem::ImageSystem() { images_.max_load_factor(1.0f); }

ImageSystem::~ImageSystem() { images_.clear(); }

void ImageSystem::registerImage(Image* image) {
    if (image) images_.try_emplace(image->imageId(), image);
}

void ImageSystem::unregisterImage(Image* image) {
    if (!image) return;
    auto found = images_.find(image->imageId());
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

ImageSystem* ImageSystem::current() {
    NativeContext* context = NativeContext::current();
    return context ? context->imageSystem.get() : nullptr;
}

}  // namespace larch
