// A real engine in runtime mode 0 with the web adapter evaluated from the built-in scripts block,
// a page document whose external scripts a test answers, engine timers, and frames driven in the
// engine's order (rejection tick, completions, frame callback, timers).
#pragma once

#include "engine/core/dom/dom_bindings.h"
#include "engine/core/dom/dom_parser.h"
#include "engine/core/dom/dom_parser_delegate.h"
#include "engine/core/ios/builtin_scripts.h"
#include "engine/core/ios/larch_native_binding.h"
#include "engine/core/stage_metrics.h"
#include "engine/core/timers.h"
#include "tests/support/script_fixture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace larch::testing {

// The engine's document owner, except that external scripts wait until the test answers them,
// then run the source the test gave for their URL. Inline scripts run in the engine; the page's
// end calls the adapter's onHtmlLoaded and starts the game, as in the player.
class PageOwner : public DomParserDelegate {
public:
    PageOwner(NativeContext& context, std::map<std::string, std::string>& sources,
              std::vector<std::unique_ptr<ScriptLoadContinuation>>& waiting)
        : DomParserDelegate(context, nullptr), context_(context), sources_(sources), waiting_(waiting) {}
    void loadScript(const std::string& url, std::unique_ptr<ScriptLoadContinuation> continuation) override {
        urls_.push_back(url);
        waiting_.push_back(std::move(continuation));
    }
    void runScriptFile(const std::string& url) override {
        auto found = sources_.find(url);
        if (found != sources_.end()) context_.scriptEngine->execute(found->second, url, 1);
    }
    // The external scripts asked for, in order.
    const std::vector<std::string>& urls() const { return urls_; }

private:
    NativeContext& context_;
    std::map<std::string, std::string>& sources_;
    std::vector<std::unique_ptr<ScriptLoadContinuation>>& waiting_;
    std::vector<std::string> urls_;
};

// Answers the oldest waiting external script as loaded from `url`; one must be waiting.
inline void answerOldestScript(std::vector<std::unique_ptr<ScriptLoadContinuation>>& waiting,
                               const std::string& url) {
    std::unique_ptr<ScriptLoadContinuation> next = std::move(waiting.front());
    waiting.erase(waiting.begin());
    next->loaded(url);
}

// Answers a page's external scripts in page order, each as it is asked for.
inline void answerScriptsInPageOrder(std::vector<std::unique_ptr<ScriptLoadContinuation>>& waiting,
                                     const PageOwner& asked) {
    for (size_t answered = 0; !waiting.empty() && answered < asked.urls().size(); ++answered)
        answerOldestScript(waiting, asked.urls()[answered]);
}

class WebAdapterFixture : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        StageMetrics::reset(nullptr);
        installLarchNativeBindings();
        installDomBindings();
    }
    void TearDown() override {
        if (context) {
            context->frameCallback.reset();
            if (context->timers) context->timers->clear();
        }
        waiting.clear();
        document = {};
        ScriptFixture::TearDown();
        StageMetrics::reset(nullptr);
    }

    // The engine with a document, the prelude and then the adapter evaluated, and the page (when
    // given) parsed.
    void startAdapter(const std::string& page = {}, const std::string& prelude = {}) {
        prepare(0);
        context->timers = makeSystem<Timers>();
        document = makeScriptObject<DomParser>(std::make_unique<PageOwner>(*context, sources, waiting));
        context->domParser.reset(document.get());
        context->performance.begin();
        engine().init();
        eval("var out = []; function note(x) { out.push(String(x)); }");
        if (!prelude.empty()) eval(prelude);
        BuiltinScripts scripts;
        ASSERT_TRUE(scripts.inflate());
        const BuiltinScript* adapter = scripts.find(BuiltinScripts::kWebAdapterUrl);
        ASSERT_NE(adapter, nullptr);
        engine().evaluate(adapter->source, adapter->url);
        ASSERT_EQ(evalString("typeof document + typeof requestAnimationFrame + typeof Promise"),
                  "objectfunctionfunction");
        if (!page.empty()) {
            document->parseText("http://game.test/index.html", page);
            document->start();
        }
    }

    // Answers the oldest waiting external script as loaded.
    void answerScript(const std::string& url) {
        ASSERT_FALSE(waiting.empty());
        answerOldestScript(waiting, url);
    }

    // One frame in the engine's order; dt is the timers' frame delta in seconds.
    void frame(float dt = 0.016f) {
        engine().tickPendingReject(true);
        pump();
        if (context->frameCallback) {
            ScriptRef<CoreFunction> callback = std::move(context->frameCallback);
            const ScriptValue now = ScriptValue::fromNumber(context->performance.now());
            callback->call(kValueUndefined, nullptr, {&now, 1});
        }
        context->timers->update(dt);
    }

    // The texts noted since the last call, joined with "|".
    std::string notes() { return evalString("out.splice(0, out.length).join('|')"); }

    std::map<std::string, std::string> sources;
    std::vector<std::unique_ptr<ScriptLoadContinuation>> waiting;
    NativeRef<DomParser> document;
};

}  // namespace larch::testing
