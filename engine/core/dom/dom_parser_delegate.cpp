// The engine context's document owner.
#include "engine/core/dom/dom_parser_delegate.h"

#include "engine/core/dom/dom_node.h"
#include "engine/core/native_context.h"
#include "engine/core/script/script_engine.h"

namespace larch {

// Passes what the document asks for on to the engine context: fetches go to the fetcher, script
// text and files to the script engine, and news of the page's scripts to functions of the host
// object. The engine and the host object are looked up in the context at each call, and a request
// that finds its receiver absent is dropped without an error. The context is kept by reference, so
// it must outlive this owner.
DomParserDelegate::DomParserDelegate(NativeContext& context, ScriptFetcher fetcher)
    : context_(context), fetcher_(std::move(fetcher)) {}

void DomParserDelegate::loadScript(const std::string& url, std::unique_ptr<ScriptLoadContinuation> continuation) {
    // Without a fetcher the answer comes before loadScript returns, so the caller must already be
    // prepared for it.
    if (fetcher_) fetcher_(url, std::move(continuation));
    else continuation->failed(R"({"url":")" + url + R"(","error":"no script loader"})");
}

void DomParserDelegate::runScriptFile(const std::string& url) {
    if (context_.scriptEngine) context_.scriptEngine->require(url);
}

void DomParserDelegate::evaluateInline(std::string_view text, std::string_view documentUrl, int line) {
    if (context_.scriptEngine) context_.scriptEngine->execute(text, documentUrl, line);
}

bool DomParserDelegate::runsWrittenScriptText() const { return context_.mode != 2; }

void DomParserDelegate::scriptFailed(DomNode& script, bool queued) {
    if (!context_.hostObject) return;
    const ScriptValue args[] = {ScriptValue::fromObject(&script), ScriptValue::fromBool(queued)};
    ScriptObject::invoke(context_.hostObject.get(), kValueUndefined, "onPageScriptFailed", args);
}

void DomParserDelegate::scriptLoaded(DomNode& script) {
    if (!context_.hostObject) return;
    const ScriptValue args[] = {ScriptValue::fromObject(&script)};
    ScriptObject::invoke(context_.hostObject.get(), kValueUndefined, "onPageScriptLoaded", args);
}

void DomParserDelegate::scriptRuns(DomNode* script) {
    if (!context_.hostObject) return;
    const ScriptValue args[] = {script ? ScriptValue::fromObject(script) : ScriptValue::undefined()};
    ScriptObject::invoke(context_.hostObject.get(), kValueUndefined, "onPageScriptRuns", args);
}

void DomParserDelegate::documentComplete() {
    // The host hears of the end of the page before the state changes; without a host object the
    // state still moves on.
    if (context_.hostObject) ScriptObject::invoke(context_.hostObject.get(), kValueUndefined, "onHtmlLoaded");
    context_.setState(NativeContext::kStateStarting);
}

}  // namespace larch
