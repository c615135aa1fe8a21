// The GL batch stream's command ids and how many words each takes, decoded from the words
// themselves where strings and counted operand lists make a command's length vary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace larch::glbatch {

// The commands whose ids the executor names; the plain WebGL operations (1 to 89) are named by
// the operation they call.
enum Command : uint32_t {
    kBindBuffer = 3,
    kBindTexture = 6,
    kCreateBuffer = 90,
    kCreateTexture = 95,
    kTexImage2DImage = 96,
    kTexSubImage2DImage = 97,
    kBindAttribLocation = 98,
    kFirst2D = 3001,
    kDrawImage2D = 3027,
    kLast2D = 3042,
    kSelectContext = 4001,
    kCopyTexImage2DToCurrentTexture = 4002,
    kDrawToDrawingBuffer = 4003,
    kSetCanvasWidth = 4004,
    kSetCanvasHeight = 4005,
};

inline bool isCanvas2DCommand(uint32_t id) { return id >= kFirst2D && id <= kLast2D; }

enum class ShapeStatus {
    kOk,
    kUnknown,   // no command has this id
    kTruncated  // its operands (or its string's NUL) lie past the end of the words, or its count is negative
};

struct CommandShape {
    ShapeStatus status = ShapeStatus::kUnknown;
    size_t words = 0;  // with the id word; set when kOk
};

// The shape of the command at words[0]; `words` ends at the buffer's word count.
CommandShape commandShape(std::span<const uint32_t> words);

// The string operand starting at words[0]: its bytes before the NUL, and the words it takes
// (floor(length / 4) + 1); no words when the NUL is not within `words`.
struct StringOperand {
    std::string_view text;
    size_t words = 0;
};
StringOperand stringOperand(std::span<const uint32_t> words);

}  // namespace larch::glbatch
