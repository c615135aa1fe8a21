// Compressed pictures a game hands over for the display list (custom images): kept by id as a copy
// of their bytes until a bitmap data turns one into a texture, which uses it up.
#pragma once

#include "engine/core/object_id_table.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace larch {

struct CustomImage {
    std::vector<uint8_t> data;
    int32_t width = 0;
    int32_t height = 0;
    int32_t level = 1;  // the GL level is one less
    GLenum internalFormat = 0;
};

class CustomImageTable {
public:
    static constexpr size_t kMaxImages = 1024;
    static constexpr size_t kMaxBytes = size_t{64} << 20;
    static constexpr int32_t kMaxLevel = 16;

    CustomImageTable() = default;
    CustomImageTable(const CustomImageTable&) = delete;
    CustomImageTable& operator=(const CustomImageTable&) = delete;

    // Copies the bytes; the new id, or -1 (logged) for an empty or oversized picture, a side
    // outside 1..maxSide, a level outside 1..16, or a full table.
    int32_t add(std::span<const uint8_t> data, int32_t width, int32_t height, int32_t level, GLenum internalFormat,
                int32_t maxSide);
    const CustomImage* find(int32_t id) const;
    void remove(int32_t id);
    size_t live() const { return images_.size(); }

private:
    ObjectIdTable ids_;
    std::unordered_map<int32_t, std::unique_ptr<CustomImage>> images_;
};

}  // namespace larch
