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

constexpr Layout layoutOfSpec(const CommandSpec& spec) {
    const bool string = !spec.operands.empty() && spec.operands.back() == 's';
    // One word for the id and one per operand letter, less a closing 's', whose length only the
    // stream can tell. "ois" gives 1 + 3 - 1 = 3 with string set; the longest row, with 18
    // operands, gives 19 and fits the byte.
    return {static_cast<uint8_t>(1 + spec.operands.size() - (string ? 1 : 0)), string};
}

// The layouts of ids first .. first + N - 1, from the command table.
template <uint32_t First, size_t N>
constexpr std::array<Layout, N> layoutsFrom() {
    // Ids without a row, such as 37 and 38, keep fixed at 0. A real row counts its id word, so it
    // is at least 1.
    std::array<Layout, N> layouts{};
    for (const CommandSpec& spec : kCommandTable)
        if (spec.id >= First && spec.id - First < N) layouts[spec.id - First] = layoutOfSpec(spec);
    return layouts;
}

constexpr auto kWebGLLayouts = layoutsFrom<0, 99>();
// The entry for 3027 goes unused by commandShape, which measures that command from its own count.
constexpr auto kCanvas2DLayouts = layoutsFrom<3000, 43>();
constexpr auto kControlLayouts = layoutsFrom<4000, 6>();

static_assert(kWebGLLayouts[40].fixed == 6 && kWebGLLayouts[98].fixed == 3 && kWebGLLayouts[98].string);
static_assert(kCanvas2DLayouts[39].fixed == 3 && kCanvas2DLayouts[39].string && kControlLayouts[2].fixed == 4);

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
    // The NUL needs room too: "abc" takes 1 word, "abcd" takes 2 and an empty string 1. The view
    // points into the stream's words and is valid only as long as they are.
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
        // The id and the count, then n words: n = 3 makes 5.
        length = 2 + static_cast<size_t>(n);
    } else {
        const Layout layout = layoutOf(id);
        if (layout.fixed == 0) return {ShapeStatus::kUnknown, 0};
        length = layout.fixed;
        if (layout.string) {
            // Must come before subspan, which is undefined for an offset past the end.
            if (words.size() <= length) return {ShapeStatus::kTruncated, 0};
            const StringOperand text = stringOperand(words.subspan(length));
            if (text.words == 0) return {ShapeStatus::kTruncated, 0};
            length += text.words;
        }
    }
    // Catches fixed and counted commands cut short; a string was already found to end within the
    // words.
    if (length > words.size()) return {ShapeStatus::kTruncated, 0};
    return {ShapeStatus::kOk, length};
}

}  // namespace larch::glbatch
