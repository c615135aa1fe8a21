// The custom image table: copies checked against fixed caps, removed once used.
#include "engine/render2d/renderer/custom_image_table.h"

#include "engine/core/logger.h"

namespace larch {

// Copies the bytes before an id exists, so a refused picture leaves the table as it was.
int32_t CustomImageTable::add(std::span<const uint8_t> data, int32_t width, int32_t height, int32_t level,
                              GLenum internalFormat, int32_t maxSide) {
    if (data.empty() || data.size() > kMaxBytes || width < 1 || height < 1 || width > maxSide || height > maxSide ||
        level < 1 || level > kMaxLevel || images_.size() >= kMaxImages) {
        LARCH_LOGE("addCustomImageData: refused %zu bytes, %d x %d, level %d", data.size(), width, height, level);
        return -1;
    }
    auto image = std::make_unique<CustomImage>();
    image->data.assign(data.begin(), data.end());
    image->width = width;
    image->height = height;
    image->level = level;
    image->internalFormat = internalFormat;
    // The id table gets a bare pointer while images_ owns the picture, so every id must leave both
    // together. If no id is given, the copy is freed on return.
    const int32_t id = ids_.add(image.get());
    if (id == 0) return -1;
    images_.emplace(id, std::move(image));
    return id;
}

// The pointer lasts until remove is called for this id; adding other pictures does not move it.
const CustomImage* CustomImageTable::find(int32_t id) const { return ids_.get<CustomImage>(id); }

void CustomImageTable::remove(int32_t id) {
    // images_ decides whether the id is known, so a second removal only logs and never reaches
    // ids_.
    if (images_.erase(id) == 0) {
        LARCH_LOGW("%s cannot find pvr Image id = %d! ", "deleteCustomImage", id);
        return;
    }
    ids_.remove(id);
}

}  // namespace larch
