// The document owner of an engine context: the page's scripts run in the context's script engine
// and the end of the page is told to the host. Fetching external scripts belongs to the layer that
// owns the network, which hands its fetcher in. Main thread.
#pragma once

#include "engine/core/dom/dom_parser.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace larch {

class NativeContext;

class DomParserDelegate : public DomParserOwner {
public:
    // Fetches one external script and answers its continuation exactly once.
    using ScriptFetcher = std::function<void(const std::string& url, std::unique_ptr<ScriptLoadContinuation>)>;

    // Without a fetcher every external script fails at once and is skipped.
    DomParserDelegate(NativeContext& context, ScriptFetcher fetcher);

    void loadScript(const std::string& url, std::unique_ptr<ScriptLoadContinuation> continuation) override;
    // ScriptEngine::require: the URL is resolved as every script file is.
    void runScriptFile(const std::string& url) override;
    void evaluateInline(std::string_view text, std::string_view documentUrl, int line) override;
    // Not in mode 2, where the mini-game adapter's lock holds.
    bool runsWrittenScriptText() const override;
    // The host object's "onPageScriptFailed" with the element and whether the event is queued.
    void scriptFailed(DomNode& script, bool queued) override;
    // The host object's "onPageScriptLoaded" with the element.
    void scriptLoaded(DomNode& script) override;
    // The host object's "onPageScriptRuns" with the element, or undefined when its code ended.
    void scriptRuns(DomNode* script) override;
    // The host object's "onHtmlLoaded", then run state 2 ("starting").
    void documentComplete() override;

private:
    NativeContext& context_;
    ScriptFetcher fetcher_;
};

}  // namespace larch
