// The service groups as a game reaches them through the assembled mini-game adapter in runtime
// mode 1: storage, a user file, a request to a loopback server, a subpackage from it, touches from
// the view and a host-served request answered by a test host.
#include "tests/engine/core/ios/larch_native_test_support.h"
#include "tests/support/loopback_http_server.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

using Lines = std::vector<std::string>;

class WaServicesWiringTest : public LarchNativeFixture {
protected:
    void SetUp() override {
        LarchNativeFixture::SetUp();
        auto& s = http.server();
        s.Get(R"(/packs/(\w+)\.zip)", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string path = root + "/served_" + std::string(request.matches[1]) + ".zip";
            std::ifstream file(path, std::ios::binary);
            response.set_content(std::string(std::istreambuf_iterator<char>(file), {}), "application/zip");
        });
        s.Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("{\"target\":\"" + request.target + "\"}", "application/json");
        });
        http.start();
    }

    void TearDown() override {
        LarchNativeFixture::TearDown();
        http.stop();
    }

    // Starts game.js in mode 1 with the adapter starting it, the host recording what it is sent.
    void startMiniGame(const std::string& gameScript) {
        writeTestZip(root + "/served_stage1.zip",
                     {{"stage1/game.js", "record('stage1 ran'); module.exports = { name: 'stage1' };"}});
        const std::string game = root + "/game.zip";
        writeTestZip(game, {{"game.json", "{\"subpackages\":[{\"name\":\"stage1\",\"root\":\"stage1/\"}]}"},
                            {"game.js", gameScript}});
        makeFacade();
        for (const char* name : {"RTObjCreate", "RTObjDestroy"}) {
            facade->setExternalInterface(name, [this, name = std::string(name)](const std::string& value) {
                hostSeen.push_back(name + " " + value);
            });
        }
        facade->setOption("wx.packHost", http.url("/packs/"));
        facade->setOption("localStorageDb", root + "/storage.db");
        harnessSeesHostObject = false;
        PlayerFixture::startGame(1, game);
    }

    LoopbackHttpServer http;
    Lines hostSeen;
};

TEST_F(WaServicesWiringTest, AGameReachesEveryServiceGroupThroughTheAdapter) {
    startMiniGame(
        "record('native ' + typeof larch_native);"
        "wx.setStorageSync('best', { score: 3 });"
        "record('storage ' + JSON.stringify(wx.getStorageSync('best')));"
        "var fsm = wx.getFileSystemManager(), note = wx.env.USER_DATA_PATH + '/note.txt';"
        "fsm.writeFileSync(note, 'kept');"
        "record('file ' + fsm.readFileSync(note, 'utf8'));"
        "var openData = wx.getOpenDataContext();"
        "record('open data ' + (openData === wx.getOpenDataContext()) + ' ' + (openData.canvas === sharedCanvas) +"
        "  ' ' + (openData.canvas !== wx.createCanvas()) + ' ' + typeof openData.canvas.getContext('2d').fillRect);"
        "wx.onTouchStart(function (e) { record('touch ' + e.type + ' ' + e.touches.length + ' ' +"
        "  e.changedTouches[0].identifier); });"
        "wx.request({ url: '" + http.url("/echo") + "', data: { y: 2 },"
        "  success: function (r) { record('request ' + r.statusCode + ' ' + r.data.target); } });"
        "wx.loadSubpackage({ name: 'stage1', success: function (r) {"
        "  record('subpackage ' + r.errMsg + ' ' + require('stage1/game.js').name); } });"
        "wx.showToast({ title: 'hi', success: function (d) { record('toast ' + d.shown); } });");
    Lines seen = records();
    EXPECT_EQ(seen, (Lines{"launch", "native undefined", "storage {\"score\":3}", "file kept",
                           "open data true true true function", "onResume"}));

    // The request and the subpackage finish in either order.
    EXPECT_EQ(sortedLines(recordsUntil(3)), (Lines{"request 200 /echo?y=2", "stage1 ran", "subpackage ok stage1"}));

    // A finger on the view reaches the game's listener as its first active touch.
    const std::vector<TouchPoint> began = {{7, 2, 4, 0.0}};
    view->touchesBegan(began);
    EXPECT_EQ(records(), (Lines{"touch touchStart 1 0"}));
    // The global emitter's rules: a falsy listener removes every one, another non-function throws.
    EXPECT_EQ(js("try { wx.offTouchStart(5); } catch (e) { e.message }"), "off only takes instances of Function");
    js("wx.offTouchStart(null);");
    const std::vector<TouchPoint> second = {{8, 3, 4, 0.5}};
    view->touchesBegan(second);
    ASSERT_EQ(runFrames(1), 1);
    EXPECT_EQ(records(), Lines{});

    // The toast is a host request: created on the channel, answered once, then destroyed.
    ASSERT_FALSE(hostSeen.empty());
    EXPECT_EQ(hostSeen[0], "RTObjCreate {\"type\":\"ShowToast@\",\"obj\":1,\"data\":{\"title\":\"hi\"}}");
    facade->callExternalInterface("RTObjMsg", "{\"obj\":1,\"cmd\":\"success\",\"data\":{\"shown\":true}}");
    EXPECT_EQ(recordsUntil(1), (Lines{"toast true"}));
    EXPECT_EQ(hostSeen.back(), "RTObjDestroy {\"obj\":1}");
}

}  // namespace
}  // namespace larch::playertest
