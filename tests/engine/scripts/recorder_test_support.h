// The adapter's module files read from the source tree and joined under a require of their own,
// so a test reaches a module through its exports; and word lists written as the recorder writes
// them, for word-exact comparisons.
#pragma once

#include <bit>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace larch::recordertest {

// Script text defining the global requireModule(id) over the given module ids.
inline std::string moduleLoader(std::initializer_list<std::string_view> ids) {
    std::string text = "var requireModule = (function () { var bodies = {}, cache = {};"
                       "function req(id) { if (cache[id]) return cache[id].exports;"
                       "  var module = { id: id, exports: {} }; cache[id] = module;"
                       "  bodies[id].call(this, module, module.exports, req, this); return module.exports; }\n";
    for (std::string_view id : ids) {
        std::ifstream file(std::string(LARCH_SCRIPTS_DIR) + "/" + std::string(id) + ".js");
        std::stringstream body;
        body << file.rdbuf();
        text += "bodies['" + std::string(id) + "'] = function (module, exports, require, window) {\n" + body.str() +
                "\n};\n";
    }
    return text + "return req; })();\n";
}

// One word of a command: an integer as stored through the word view, a float through the float view.
struct Word {
    Word(int value) : bits(static_cast<uint32_t>(value)) {}
    Word(unsigned value) : bits(value) {}
    Word(float value) : bits(std::bit_cast<uint32_t>(value)) {}
    uint32_t bits;
};
using Words = std::vector<Word>;

inline Words operator+(Words head, const Words& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The JSON text of the words, as the fake sink reports a flushed buffer.
inline std::string wordsJson(const Words& words) {
    std::string text = "[";
    for (const Word& word : words) {
        if (text.size() > 1) text += ",";
        text += std::to_string(word.bits);
    }
    return text + "]";
}

// The words of a string operand: UTF-8 bytes, a NUL, zero bytes to the word's end.
inline Words stringWords(std::string_view utf8) {
    Words words((utf8.size() + 4) / 4, Word(0));
    for (size_t i = 0; i < utf8.size(); ++i)
        words[i / 4].bits |= static_cast<uint32_t>(static_cast<uint8_t>(utf8[i])) << (8 * (i % 4));
    return words;
}

}  // namespace larch::recordertest
