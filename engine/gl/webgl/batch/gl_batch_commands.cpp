// Command lengths of the GL batch stream.
#include "engine/gl/webgl/batch/gl_batch_commands.h"

#include <array>
#include <cstring>

namespace larch::glbatch {
namespace {

// Words before the string operand (id included) and whether one follows; 0 words: no such id.
struct Layout {
    uint8_t fixed = 0;
    bool string = false;
};

constexpr Layout S(uint8_t fixed) { return {fixed, true}; }

// Ids 0 to 98.
constexpr std::array<Layout, 99> kWebGLLayouts = {{
    {0}, {2}, {3}, {3}, {3}, {3}, {3}, {5}, {2}, {3},    // 0-9
    {3}, {5}, {2}, {5}, {2}, {2}, {5}, {2}, {9}, {9},    // 10-19
    {2}, {2}, {2}, {2}, {2}, {2}, {2}, {2}, {2}, {3},    // 20-29
    {3}, {2}, {2}, {4}, {5}, {2}, {2}, {0}, {0}, {5},    // 30-39
    {6}, {2}, {2}, {3}, {2}, {2}, {3}, {3}, {5}, {3},    // 40-49
    {5}, {4}, {5}, {2}, {3}, {4}, {5}, {4}, {4}, {3},    // 50-59
    {3}, {3}, {3}, {4}, {4}, {4}, {4}, {5}, {5}, {5},    // 60-69
    {5}, {6}, {6}, {6}, {6}, {7}, {12}, {19}, {2}, {2},  // 70-79
    {3}, {3}, {4}, {4}, {5}, {5}, {6}, {6}, {7}, {5},    // 80-89
    {2}, {2}, {2}, {2}, {3}, {2}, {7}, {8}, S(3),        // 90-98
}};

// Ids 3000 to 3042 (3027 is decoded on its own).
constexpr std::array<Layout, 43> kCanvas2DLayouts = {{
    {0}, {2}, {3}, {3}, {7}, {7}, {1}, {1}, {0}, {4},     // 3000-3009
    {5}, {1}, {1}, {3}, {3}, {1}, {0}, {1}, {7}, {5},     // 3010-3019
    {7}, {0}, S(1), {0}, S(1), S(1), {0}, {2}, {2}, {2},  // 3020-3029
    {2}, {2}, {2}, {4}, {5}, {1}, {5}, {5}, S(3), S(3),   // 3030-3039
    {1}, {2}, {2},                                        // 3040-3042
}};

// Ids 4000 to 4005.
constexpr std::array<Layout, 6> kControlLayouts = {{{0}, {2}, {4}, {1}, {2}, {2}}};

Layout layoutOf(uint32_t id) {
    if (id < kWebGLLayouts.size()) return kWebGLLayouts[id];
    if (id >= 3000 && id - 3000 < kCanvas2DLayouts.size()) return kCanvas2DLayouts[id - 3000];
    if (id >= 4000 && id - 4000 < kControlLayouts.size()) return kControlLayouts[id - 4000];
    return {};
}

}  // namespace

StringOperand stringOperand(std::span<const uint32_t> words) {
    const auto* bytes = reinterpret_cast<const char*>(words.data());
    const size_t available = words.size() * sizeof(uint32_t);
    const void* nul = available ? std::memchr(bytes, 0, available) : nullptr;
    if (!nul) return {};
    const auto length = static_cast<size_t>(static_cast<const char*>(nul) - bytes);
    return {std::string_view(bytes, length), length / 4 + 1};
}

CommandShape commandShape(std::span<const uint32_t> words) {
    if (words.empty()) return {ShapeStatus::kTruncated, 0};
    const uint32_t id = words[0];
    size_t length = 0;
    if (id == kDrawImage2D) {
        // n operand words follow the count; a negative n would step backwards or stand still.
        if (words.size() < 2) return {ShapeStatus::kTruncated, 0};
        const auto n = static_cast<int32_t>(words[1]);
        if (n < 0) return {ShapeStatus::kTruncated, 0};
        length = 2 + static_cast<size_t>(n);
    } else {
        const Layout layout = layoutOf(id);
        if (layout.fixed == 0) return {ShapeStatus::kUnknown, 0};
        length = layout.fixed;
        if (layout.string) {
            if (words.size() <= length) return {ShapeStatus::kTruncated, 0};
            const StringOperand text = stringOperand(words.subspan(length));
            if (text.words == 0) return {ShapeStatus::kTruncated, 0};
            length += text.words;
        }
    }
    if (length > words.size()) return {ShapeStatus::kTruncated, 0};
    return {ShapeStatus::kOk, length};
}

}  // namespace larch::glbatch
