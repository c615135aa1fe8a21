// The engine context's document owner: inline and fetched scripts run in the engine, in page
// order, and the end of the page reaches the host.
#include "engine/core/dom/dom_bindings.h"
#include "engine/core/dom/dom_parser_delegate.h"
#include "tests/support/script_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace larch::testing {
namespace {

class DomParserDelegateTest : public ScriptFixture {
protected:
    void TearDown() override {
        ScriptFixture::TearDown();
        document = {};
    }
    // Call once per test, before any parsing. The delegate is built on the context that prepare()
    // sets up, and onHtmlLoaded is assigned before a page can end. The handler records how many
    // paragraphs the tree holds at that moment.
    void startDocument(DomParserDelegate::ScriptFetcher fetcher) {
        installDomBindings();
        prepare();
        document = makeScriptObject<DomParser>(std::make_unique<DomParserDelegate>(*context, std::move(fetcher)));
        context->domParser.reset(document.get());
        engine().init();
        eval("var out = []; larch_native.onHtmlLoaded = function () { out.push('loaded:' + larch_native.DomParser"
             ".getElementsByTagName('p').length); };");
    }

    NativeRef<DomParser> document;
};

TEST_F(DomParserDelegateTest, FetchedAndInlineScriptsRunInPageOrderThenTheHostHearsTheEnd) {
    TempFolder folder;
    const std::string script = folder.file("a.js");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // script is loaded.
    std::ofstream(script) << "out.push('file:' + larch_native.DomParser.getElementsByTagName('script').length);";
    std::vector<std::unique_ptr<ScriptLoadContinuation>> pending;
    std::vector<std::string> urls;
    // The fetcher only stores each continuation, which lets the test decide when a script is
    // answered. It refers to locals, so the page has to end within the test body.
    startDocument([&](const std::string& url, std::unique_ptr<ScriptLoadContinuation> continuation) {
        urls.push_back(url);
        pending.push_back(std::move(continuation));
    });
    document->parseText("http://game.test/", "<body><script src='" + script + "'></script>"
                                             "<script>out.push('inline')</script><script src='b.js'></script>"
                                             "<p></p></body>");
    document->start();
    // Only the first script has been asked for: the walk stops there until it is answered.
    ASSERT_EQ(pending.size(), 1u);
    // This one call runs the file, then the inline script, and requests b.js before it returns.
    // The file counts one script element because the later ones are not in the tree yet.
    pending[0]->loaded(script);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(context->state, NativeContext::kStateNone);
    // A failed script is skipped, which ends the page and moves the state on.
    pending[1]->failed("{}");
    EXPECT_EQ(evalString("out.join()"), "file:1,inline,loaded:1");
    EXPECT_EQ(context->state, NativeContext::kStateStarting);
    EXPECT_EQ(urls, (std::vector<std::string>{script, "b.js"}));
}

TEST_F(DomParserDelegateTest, WithoutAFetcherExternalScriptsAreSkipped) {
    startDocument(nullptr);
    // Starting before there is any text works too, the reverse of the order used above.
    document->start();
    document->parseText("http://game.test/", "<script src='x.js'></script><script>out.push('inline')</script><p>");
    EXPECT_EQ(evalString("out.join()"), "inline,loaded:1");
}

}  // namespace
}  // namespace larch::testing
