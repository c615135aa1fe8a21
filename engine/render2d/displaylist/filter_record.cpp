// Filter padding, shader sources and the uniform data with its slots.
#include "engine/render2d/displaylist/display_objects.h"

#include "engine/core/logger.h"
#include "engine/render2d/displaylist/geometry.h"

#include <algorithm>
#include <cstdint>

namespace larch {

// Keeps a filter's padding, shader sources and uniform values. Parsing the names creates empty
// slots, and setUniformData then stores the floats and has fillSlots lay the slots over them.
// Names must therefore come before the data: new names leave the slots at length 0, and setUniform
// has no effect until data is set again.
void FilterRecord::setPadding(float top, float bottom, float left, float right) {
    paddingTop = top;
    paddingBottom = bottom;
    paddingLeft = left;
    paddingRight = right;
    hasPadding = top != 0 || bottom != 0 || left != 0 || right != 0;
}

void FilterRecord::setShaders(std::string_view vertex, std::string_view fragment, std::string_view names) {
    vertexSource.assign(vertex);
    fragmentSource.assign(fragment);
    parseUniformNames(names);
}

void FilterRecord::parseUniformNames(std::string_view names) {
    if (names.empty()) return;
    uniformSlots_.clear();
    uniformNames_.clear();
    uniformNames_.max_load_factor(1.0f);
    size_t begin = 0;
    // Only a space ends a name, so "a b " gives two uniforms and "a b" just the first. A repeated
    // name takes a further slot and resolves to the later index.
    for (size_t space = names.find(' '); space != std::string_view::npos; space = names.find(' ', begin)) {
        const auto index = static_cast<int32_t>(uniformSlots_.size());
        uniformNames_[std::string(names.substr(begin, space - begin))] = index;
        uniformSlots_.push_back(UniformSlot{});
        begin = space + 1;
    }
}

int32_t FilterRecord::uniformIndex(std::string_view name) const {
    const auto it = uniformNames_.find(std::string(name));
    return it == uniformNames_.end() ? -1 : it->second;
}

void FilterRecord::setUniformData(std::span<const float> floats) {
    // An empty first call counts too and fixes the length at zero.
    if (!uniformAllocated_) {
        uniformData_.assign(floats.begin(), floats.end());
        uniformAllocated_ = true;
    } else if (floats.size() != uniformData_.size()) {
        LARCH_LOGE("%s", "filter uniform data length error !");
        return;
    } else {
        std::copy(floats.begin(), floats.end(), uniformData_.begin());
    }
    // The counts are part of the data, so new values can move the slots.
    fillSlots();
}

void FilterRecord::fillSlots() {
    const auto count = static_cast<int32_t>(uniformData_.size());
    int32_t position = 0;
    for (UniformSlot& slot : uniformSlots_) {
        if (position >= count) {
            slot = UniformSlot{count, 0};
            continue;
        }
        int32_t length = 0;
        if (!floatToIntChecked(uniformData_[static_cast<size_t>(position)], 0, INT32_MAX - 1, length)) length = 0;
        // The clamp keeps position from passing count. With [2, 0.5, 0.25, 1, 7], slot 0 gets
        // offset 1, length 2, slot 1 gets offset 4, length 1, and a third slot gets offset 5,
        // length 0.
        length = std::min(length, count - position - 1);
        slot = UniformSlot{position + 1, length};
        position += length + 1;
    }
}

void FilterRecord::setUniform(int32_t slot, std::span<const float> values) {
    if (slot < 0 || static_cast<size_t>(slot) >= uniformSlots_.size()) return;
    const UniformSlot& target = uniformSlots_[static_cast<size_t>(slot)];
    // The equal length keeps the copy inside the slot, leaving the count before it untouched.
    if (static_cast<size_t>(target.length) != values.size() || values.empty()) return;
    std::copy(values.begin(), values.end(), uniformData_.begin() + target.offset);
}

}  // namespace larch
