// The props-mall views' measures: the cutout test on the system version and the first window,
// picture sizes by address, text sizes in a font or the system font, and the log texts.
#include "sdk/gx/core/log_description.h"
#include "sdk/gx/core/view_measures.h"

#include "tests/support/app_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/pump.h"
#include "tests/support/temp_folder.h"

#include "platform/ui/renderer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>

namespace ui = platform::ui;

TEST(ViewMeasures, ABangsScreenIsASystemOf11OrLaterWhoseFirstWindowHasABottomInset) {
    ui::testing::AppFixture fixture;
    ui::Screen screen = fixture.app.windows().screen();
    EXPECT_FALSE(gx::isBangsScreen(fixture.app, "13.0")) << "no inset";
    screen.safeInsets = {0, 44, 21, 44};
    fixture.app.setScreen(screen);
    fixture.window->setFrame(screen.bounds);
    EXPECT_TRUE(gx::isBangsScreen(fixture.app, "13.0"));
    EXPECT_TRUE(gx::isBangsScreen(fixture.app, "11"));
    EXPECT_FALSE(gx::isBangsScreen(fixture.app, "10.3")) << "before 11 there is no safe area";
    EXPECT_FALSE(gx::isBangsScreen(fixture.app, ""));
    // The first window is the one at the back: a small window in front of it does not count.
    auto front = ui::makeView<ui::Window>({0, 0, 100, 100});
    fixture.app.show(front);
    EXPECT_TRUE(gx::isBangsScreen(fixture.app, "13.0"));
    // A first window that does not fill the screen has no insets.
    fixture.window->setFrame({0, 0, 200, 200});
    EXPECT_FALSE(gx::isBangsScreen(fixture.app, "13.0"));
}

TEST(ViewMeasures, APicturesSizeIsReadAtAFileAddressAndIsZeroForAnotherScheme) {
    larch::testing::TempFolder folder("gx-measures");
    const std::string file = folder.file("art.png");
    ui::RgbaPixels pixels{7, 3, std::vector<uint8_t>(7 * 3 * 4, 255)};
    ASSERT_TRUE(ui::Renderer::writePng(pixels, file));
    platform::UrlSession session;
    EXPECT_EQ(gx::imageSizeWithURL(session, file), (ui::PixelSize{7, 3}));
    EXPECT_EQ(gx::imageSizeWithURL(session, "file://" + file), (ui::PixelSize{7, 3}));
    for (const std::string& none : {std::string(), std::string("ftp://example.com/art.png"), "file://" + folder.file("none.png"),
                                    folder.path().string()})
        EXPECT_EQ(gx::imageSizeWithURL(session, none), (ui::PixelSize{})) << none;
}

// An http address is fetched, and only the head of a long body is read: the picture's header and
// EXIF block lie near its start.
TEST(ViewMeasures, APicturesSizeIsReadOverTheUrlSessionFromTheHeadOfItsBody) {
    larch::testing::TempFolder folder("gx-measures");
    const std::string file = folder.file("art.png");
    ASSERT_TRUE(ui::Renderer::writePng(ui::RgbaPixels{9, 4, std::vector<uint8_t>(9 * 4 * 4, 200)}, file));
    const std::string png = larch::testing::readFileBytes(file);
    std::atomic<uint64_t> served{0};
    LoopbackHttpServer http;
    http.server().Get("/art.png", [&png](const httplib::Request&, httplib::Response& response) {
        response.set_content(png, "image/png");
    });
    // A picture whose body runs on for a gigabyte after its header.
    http.server().Get("/long.png", [&png, &served](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(uint64_t{1} << 30, "image/png",
                                      [&png, &served](size_t offset, size_t length, httplib::DataSink& sink) {
                                          std::string piece = offset == 0 ? png : std::string();
                                          piece.resize(std::min<size_t>(length, 64 * 1024), 'x');
                                          served += piece.size();
                                          return sink.write(piece.data(), piece.size());
                                      });
    });
    http.server().Get("/page.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html>not a picture</html>", "text/html");
    });
    http.server().Get("/gone.png", [&png](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content(png, "image/png");
    });
    http.start();
    platform::UrlSession session;
    EXPECT_EQ(gx::imageSizeWithURL(session, http.url("/art.png")), (ui::PixelSize{9, 4}));
    EXPECT_EQ(gx::imageSizeWithURL(session, http.url("/long.png")), (ui::PixelSize{9, 4}));
    EXPECT_LT(served.load(), uint64_t{64} << 20) << "the long body is not read to its end";
    for (const char* none : {"/page.html", "/gone.png", "/missing.png"})
        EXPECT_EQ(gx::imageSizeWithURL(session, http.url(none)), (ui::PixelSize{})) << none;
    // A server that never answers gives zero once the time allowed has passed.
    RawLoopbackServer silent([](int fd) {
        RawLoopbackServer::readRequestHead(fd);
        RawLoopbackServer::waitForClose(fd);
    });
    EXPECT_EQ(gx::imageSizeWithURL(session, silent.url("/art.png"), 0.5), (ui::PixelSize{}));
    EXPECT_TRUE(larch::testing::pumpUntil([] {}, [&session] { return session.activeCount() == 0; }))
        << "the waiting transfer is cancelled";
}

TEST(ViewMeasures, TextSizesInAFontOrTheSystemFont) {
    const auto fonts = platform::FontLibrary::create();
    ASSERT_TRUE(fonts);
    const std::string rule = "活动规则：每位玩家每天可以领取一次奖励，奖励在次日零点重置，过期不补发。";
    const ui::TextStyle font{.fontName = "FZLanTingKanHei-R-GBK", .fontSize = 14};

    const ui::Size line = gx::sizeWithString(*fonts, rule, font);
    EXPECT_EQ(line, ui::measureText(*fonts, rule, font, {}));
    EXPECT_EQ(line.width, std::ceil(line.width));

    // Wrapped at the width, as many lines as it needs.
    const double tall = gx::heightForFont(*fonts, rule, font, 100);
    EXPECT_EQ(tall, ui::measureText(*fonts, rule, font, ui::TextBox{100, 0, 0, false}).height);
    EXPECT_GT(tall, 3 * line.height);
    // A box lower than the text keeps the lines that fit, the last one truncated.
    const ui::Size cut = gx::sizeForFont(*fonts, rule, font, {100, line.height * 2.5});
    EXPECT_LE(cut.height, line.height * 2.5);
    EXPECT_LE(cut.width, 100);
    // None is the system font of 12 points.
    EXPECT_EQ(gx::sizeForFont(*fonts, rule, std::nullopt, {100, 1000}),
              gx::sizeForFont(*fonts, rule, ui::TextStyle{.fontSize = 12}, {100, 1000}));
    EXPECT_LT(gx::heightForFont(*fonts, rule, std::nullopt, 100), tall);
    // Broken by characters, a Latin word no longer stands whole on a line of its own.
    const std::string word = "Supercalifragilistic";
    const ui::Size byWord = gx::sizeForFont(*fonts, word, font, {60, 1000});
    const ui::Size byChar = gx::sizeForFont(*fonts, word, font, {60, 1000}, ui::LineBreakMode::CharWrap);
    EXPECT_GT(byChar.height, line.height) << "wrapped over lines";
    EXPECT_LE(byChar.width, 60);
    EXPECT_GE(byWord.height, line.height);
}

TEST(ViewMeasures, LogTextsWriteListsAndDictionariesWithTheirTextsAsTheyAre) {
    using nlohmann::json;
    EXPECT_EQ(gx::describeForLog(json::array()), "(\n)");
    EXPECT_EQ(gx::describeForLog(json::object()), "{\n}\n");
    EXPECT_EQ(gx::describeForLog(json::array({"领取", 3, nullptr, true})), "(\n\t领取,\n\t3,\n\t<null>,\n\t1,\n)");
    EXPECT_EQ(gx::describeForLog(json{{"msg", "成功"}}), "{\n\tmsg = 成功;\n}\n");
    EXPECT_EQ(gx::describeForLog(json{{"data", json::array({"a"})}}), "{\n\tdata = (\n\ta,\n);\n}\n");
}
