// A small writer of GL batch command streams for tests: command words with int, unsigned and
// float operands, and NUL-ended strings padded to whole words.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace larch::glbatchtest {

// The command ids the tests write.
enum Op : uint32_t {
    kActiveTexture = 1,
    kAttachShader = 2,
    kBindBuffer = 3,
    kBindFramebuffer = 4,
    kBindRenderbuffer = 5,
    kBindTexture = 6,
    kBlendColor = 7,
    kBlendFunc = 10,
    kClear = 12,
    kClearColor = 13,
    kColorMask = 16,
    kCompileShader = 17,
    kDeleteBuffer = 21,
    kDepthFunc = 27,
    kDepthMask = 28,
    kDisable = 31,
    kDisableVertexAttribArray = 32,
    kDrawArrays = 33,
    kDrawElements = 34,
    kEnable = 35,
    kEnableVertexAttribArray = 36,
    kFramebufferRenderbuffer = 39,
    kFramebufferTexture2D = 40,
    kLinkProgram = 45,
    kRenderbufferStorage = 48,
    kScissor = 50,
    kTexParameteri = 58,
    kUniform1i = 61,
    kUniform4f = 71,
    kUniform4fv = 72,
    kUniformMatrix4fv = 77,
    kUseProgram = 78,
    kVertexAttrib2f = 82,
    kVertexAttribPointer = 88,
    kViewport = 89,
    kCreateBuffer = 90,
    kCreateFramebuffer = 91,
    kCreateProgram = 92,
    kCreateRenderbuffer = 93,
    kCreateShader = 94,
    kCreateTexture = 95,
    kTexImage2DImage = 96,
    kTexSubImage2DImage = 97,
    kBindAttribLocation = 98,
    kSave2D = 3006,
    kSetFontPath2D = 3022,
    kDrawImage2D = 3027,
    kFillText2D = 3039,
    kSelectContext = 4001,
};

class StreamWriter {
public:
    template <class... Operands>
    StreamWriter& op(uint32_t id, Operands... operands) {
        words.push_back(id);
        (push(operands), ...);
        return *this;
    }
    // The bytes, a NUL, and zeros to the next whole word.
    StreamWriter& text(std::string_view value) {
        const size_t count = value.size() / 4 + 1;
        const size_t at = words.size();
        words.resize(at + count, 0);
        std::memcpy(words.data() + at, value.data(), value.size());
        return *this;
    }
    StreamWriter& raw(uint32_t word) {
        words.push_back(word);
        return *this;
    }
    void clear() { words.clear(); }

    std::vector<uint32_t> words;

private:
    void push(int value) { words.push_back(static_cast<uint32_t>(value)); }
    void push(uint32_t value) { words.push_back(value); }
    void push(float value) { words.push_back(std::bit_cast<uint32_t>(value)); }
    // A double operand is a mistake in a test: the stream holds single precision.
    void push(double value) = delete;
};

}  // namespace larch::glbatchtest
