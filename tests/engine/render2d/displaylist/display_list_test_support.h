// Test helpers of the display list: a writer of update streams, a text dump of the node tree and
// a capture of the log lines.
#pragma once

#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/update_stream.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace larch::testing {

class StreamWriter {
public:
    StreamWriter() : words_{0, 0} {}

    StreamWriter& cmd(UpdateCmd id) {
        words_.push_back(static_cast<int32_t>(id));
        return *this;
    }
    StreamWriter& raw(int32_t word) {
        words_.push_back(word);
        return *this;
    }
    StreamWriter& i(int32_t value) { return raw(value); }
    StreamWriter& f(float value) { return raw(std::bit_cast<int32_t>(value)); }
    StreamWriter& floats(std::initializer_list<float> values) {
        for (float value : values) f(value);
        return *this;
    }
    // NUL-terminated, padded with NULs to whole words: floor(length / 4) + 1 words.
    StreamWriter& s(std::string_view text);

    size_t size() const { return words_.size(); }
    // Word 1 becomes the total.
    std::vector<int32_t> finish() const {
        std::vector<int32_t> out = words_;
        out[1] = static_cast<int32_t>(out.size());
        return out;
    }

private:
    std::vector<int32_t> words_;
};

// Runs the writer's stream.
UpdateStreamResult runStream(DisplayList& list, const StreamWriter& writer);

// The tree under the root, then every node that has no parent and is not the root, one line per
// node with the fields that differ from a fresh node of its kind.
std::string dumpDisplayList(const DisplayList& list);
std::string dumpNode(DisplayNode& node);

// Collects log lines as "TAG|text" while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // How many lines contain the text.
    int count(std::string_view text) const;

private:
    std::vector<std::string> lines_;
    int previousLevel_;
};

}  // namespace larch::testing
