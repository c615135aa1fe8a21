// A document owner for tests: inline scripts are a tiny command language run against the
// document, external loads wait in a list until the test answers them, and every call is recorded.
#pragma once

#include "engine/core/dom/dom_node.h"
#include "engine/core/dom/dom_parser.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larch::testing {

struct DomRecord {
    DomParser* document = nullptr;
    std::vector<std::string> events;
    std::vector<std::pair<std::string, std::unique_ptr<ScriptLoadContinuation>>> loads;
    std::vector<int> inlineLines;
};

// Inline script text: commands separated by ';'
//   run:NAME     records "inline:NAME"
//   write:TEXT   document.write(TEXT), with "<\/" read as "</" and "\;" as ";"
//   find:ID      records "found:ID" or "missing:ID"
//   grow:ID      appends 64 new elements to the element ID
class RecordingDomOwner : public DomParserOwner {
public:
    explicit RecordingDomOwner(DomRecord& record) : record_(record) {}

    void loadScript(const std::string& url, std::unique_ptr<ScriptLoadContinuation> continuation) override {
        record_.events.push_back("load:" + url);
        record_.loads.emplace_back(url, std::move(continuation));
    }
    void runScriptFile(const std::string& url) override { record_.events.push_back("file:" + url); }
    void evaluateInline(std::string_view text, std::string_view, int line) override {
        record_.inlineLines.push_back(line);
        size_t begin = 0;
        while (begin <= text.size()) {
            size_t end = begin;
            while (end < text.size() && !(text[end] == ';' && (end == 0 || text[end - 1] != '\\'))) ++end;
            run(text.substr(begin, end - begin));
            begin = end + 1;
        }
    }
    void documentComplete() override { record_.events.push_back("complete"); }

private:
    void run(std::string_view command) {
        const auto argument = [&](std::string_view prefix) { return std::string(command.substr(prefix.size())); };
        if (command.starts_with("run:")) {
            record_.events.push_back("inline:" + argument("run:"));
        } else if (command.starts_with("write:")) {
            std::string text = argument("write:");
            for (size_t at; (at = text.find("<\\/")) != std::string::npos;) text.replace(at, 3, "</");
            for (size_t at; (at = text.find("\\;")) != std::string::npos;) text.replace(at, 2, ";");
            record_.document->write(text);
        } else if (command.starts_with("find:")) {
            const std::string id = argument("find:");
            record_.events.push_back((record_.document->getElementById(id) ? "found:" : "missing:") + id);
        } else if (command.starts_with("grow:")) {
            DomNode* target = record_.document->getElementById(argument("grow:"));
            for (int i = 0; target && i < 64; ++i) target->appendChild(record_.document->createElement("b"));
        }
    }

    DomRecord& record_;
};

inline NativeRef<DomParser> makeTestDocument(DomRecord& record) {
    NativeRef<DomParser> document = makeScriptObject<DomParser>(std::make_unique<RecordingDomOwner>(record));
    record.document = document.get();
    return document;
}

}  // namespace larch::testing
