// Building the document deep with appendChild: chains of 12,500 to 100,000 elements, each put
// under the last one made (down from the page) or over the chain made so far (up from a new
// element); and taking a chain kept out of the page apart from its top. Google Benchmark fits the
// growth; linear work gives a time per element that does not grow with the chain (the report's
// "BigO" line reads N, not N^2).
#include "engine/core/dom/dom_node.h"
#include "engine/core/dom/dom_parser.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A page without scripts needs nothing of its owner.
class QuietOwner : public larch::DomParserOwner {
public:
    void loadScript(const std::string&, std::unique_ptr<larch::ScriptLoadContinuation>) override {}
    void runScriptFile(const std::string&) override {}
    void evaluateInline(std::string_view, std::string_view, int) override {}
    void documentComplete() override {}
};

larch::NativeRef<larch::DomParser> parsedPage() {
    auto document = larch::makeScriptObject<larch::DomParser>(std::make_unique<QuietOwner>());
    document->parseText("http://game.test/index.html", "<body id=top></body>");
    return document;
}

void chainDown(benchmark::State& state) {
    const auto length = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto document = parsedPage();
        larch::DomNode* last = document->getElementById("top");
        state.ResumeTiming();
        for (size_t i = 0; i < length; ++i) {
            larch::DomNode* next = document->createElement("div");
            last->appendChild(next);
            last = next;
        }
        state.PauseTiming();
        document->close();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void chainUp(benchmark::State& state) {
    const auto length = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto document = parsedPage();
        state.ResumeTiming();
        larch::DomNode* highest = document->createElement("div");
        for (size_t i = 1; i < length; ++i) {
            larch::DomNode* over = document->createElement("div");
            over->appendChild(highest);
            highest = over;
        }
        document->getElementById("top")->appendChild(highest);
        state.PauseTiming();
        document->close();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// A chain made up from a new element, then cut from its top level by level, as a page takes a tree
// kept out of the document apart: linear cutting gives a time per level that does not grow.
void chainCut(benchmark::State& state) {
    const auto length = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto document = parsedPage();
        larch::DomNode* highest = document->createElement("div");
        for (size_t i = 1; i < length; ++i) {
            larch::DomNode* over = document->createElement("div");
            over->appendChild(highest);
            highest = over;
        }
        state.ResumeTiming();
        for (larch::DomNode* top = highest;;) {
            const std::vector<larch::DomNode*> below = top->childNodes();
            if (below.empty()) break;
            top->removeChild(below.front());
            top = below.front();
        }
        state.PauseTiming();
        document->close();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(chainDown)->RangeMultiplier(2)->Range(12500, 100000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(chainUp)->RangeMultiplier(2)->Range(12500, 100000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(chainCut)->RangeMultiplier(2)->Range(12500, 100000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
