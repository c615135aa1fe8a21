// A web game's page in a real player (mode 0), parsed over the player's context as the entry-page
// load does: the page's document becomes the engine's DomParser and its external scripts are
// answered from `sources`, in page order.
#pragma once

#include "tests/engine/scripts/services/services_test_support.h"
#include "tests/engine/scripts/web_adapter_fixture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace larch::playertest {

class WebPageFixture : public WebServicesFixture {
protected:
    void TearDown() override {
        dropPage();
        WebServicesFixture::TearDown();
    }

    // The page's document made the engine's DomParser; answers `probe` evaluated right after.
    std::string installPageDocument(const std::string& probe) {
        auto owner = std::make_unique<testing::PageOwner>(context(), sources, waiting);
        asked = owner.get();
        document = makeScriptObject<DomParser>(std::move(owner));
        context().domParser.reset(document.get());
        JSContextRef ctx = engine().context();
        jsc::setPropertyByName(ctx, JSContextGetGlobalObject(ctx), "__page", jsc::wrapNativeObject(ctx, document.get()));
        return js("larch_native.DomParser = __page; delete __page; " + probe);
    }

    // The page's text parsed and started in the engine's GL context; every script it asks for
    // answered.
    void parsePage(const std::string& page) {
        player().enterEAGLContext();
        document->parseText(http.url("/game/index.html"), page);
        document->start();
        testing::answerScriptsInPageOrder(waiting, *asked);
        player().exitEAGLContext();
        EXPECT_TRUE(waiting.empty());
    }

    // The document let go, as a stopping player lets it go.
    void dropPage() {
        waiting.clear();
        if (facade && facade->player() && facade->player()->getContext()) context().domParser.reset();
        document = {};
        asked = nullptr;
    }

    std::map<std::string, std::string> sources;
    std::vector<std::unique_ptr<ScriptLoadContinuation>> waiting;
    NativeRef<DomParser> document;
    const testing::PageOwner* asked = nullptr;
};

}  // namespace larch::playertest
