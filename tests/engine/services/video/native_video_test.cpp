// NativeVideo through script with real FFmpeg decoding: play before "canplay" is ignored, "ended"
// fires once whether the clip ran out or the player was dismissed, the next play starts at 0, junk
// gives "error", seeking, the properties, and a video let go while it plays.
#include "tests/support/source_root.h"
#include "engine/services/video/native_video.h"
#include "engine/services/video/native_video_binding.h"
#include "engine/services/video/video_presentation.h"
#include "engine/services/video/video_view_holder.h"
#include "platform/media/video_player.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pump.h"
#include "tests/support/script_fixture.h"
#include "tests/support/temp_folder.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace larch::testing {
namespace {

std::string clipPath() { return (larch::testing::sourceRoot() / "tests/engine/services/video/testsrc_1s.mp4").string(); }

class NativeVideoTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        installVideoBindings();
        start();
        junk = (folder.path() / "junk.mp4").string();
        writeFileBytes(junk, std::string(2048, '\x7f'));
        eval("var ev = []; var v = new larch_native.NativeVideo();"
             "['canplay', 'ended', 'error', 'waiting'].forEach(function (n) {"
             "  v.addEventListener(n, function () { ev.push(n); }); });");
    }
    // A video's volume is the process's media volume; later tests hear sound at the full one.
    void TearDown() override {
        platform::VideoPlayer::setSystemVolume(1);
        ScriptFixture::TearDown();
    }

    NativeVideo& video() { return *jsc::nativeObjectOf<NativeVideo>(ctx(), eval("v")); }
    VideoViewHolder& holder() { return video().view().holder(); }
    std::string events() { return evalString("ev.join(',')"); }
    bool waitForEvent(const std::string& name) {
        return pumpUntil([this] { pump(); }, [this, name] { return events().find(name) != std::string::npos; });
    }
    void loadClip() {
        eval("v.src = " + quoted(clipPath()) + "; v.load();");
        ASSERT_TRUE(waitForEvent("canplay"));
    }
    static std::string quoted(const std::string& text) { return "'" + text + "'"; }

    TempFolder folder;
    std::string junk;
};

TEST_F(NativeVideoTest, PlayBeforeCanPlayIsIgnoredThenPresentsFullScreen) {
    eval("v.src = " + quoted(clipPath()) + "; v.load(); v.play();");
    EXPECT_EQ(topVideoController(), nullptr);
    ASSERT_TRUE(waitForEvent("canplay"));
    EXPECT_TRUE(video().canPlay());
    EXPECT_FALSE(holder().player()->playing());
    EXPECT_TRUE(holder().controller().inRootView);
    EXPECT_TRUE(holder().controller().aspectFit);
    EXPECT_NEAR(evalNumber("v.duration"), 1.0, 0.05);
    eval("v.play();");
    EXPECT_EQ(topVideoController(), &holder().controller());
    EXPECT_TRUE(holder().player()->playing());
    EXPECT_EQ(events(), "canplay");
}

TEST_F(NativeVideoTest, PlayedToTheEndThenDismissedEndsOnce) {
    loadClip();
    eval("v.play();");
    ASSERT_TRUE(waitForEvent("ended"));
    holder().controller().dismiss();
    EXPECT_EQ(events(), "canplay,ended");
    EXPECT_EQ(topVideoController(), nullptr);
}

TEST_F(NativeVideoTest, DismissedMidPlayEndsOnceAndTheNextPlayStartsAtZero) {
    loadClip();
    eval("v.play();");
    ASSERT_TRUE(pumpUntil([this] { pump(); }, [this] { return evalNumber("v.currentTime") >= 0.3; }));
    holder().controller().dismiss();
    EXPECT_EQ(events(), "canplay,ended");
    EXPECT_FALSE(holder().player()->playing());
    const double stoppedAt = evalNumber("v.currentTime");
    EXPECT_GE(stoppedAt, 0.3);
    // Held where it starts, so that the position read is the play's start and not wherever the
    // clip, playing on in real time, has reached by the time the test looks.
    eval("v.play(); v.pause();");
    EXPECT_FALSE(holder().isItemPlayEnd());
    ASSERT_TRUE(pumpUntil([this] { pump(); }, [&] { return evalNumber("v.currentTime") != stoppedAt; }));
    EXPECT_LT(evalNumber("v.currentTime"), 0.2);
    // Dismissing again: one more "ended", as the item is playing again.
    holder().controller().dismiss();
    EXPECT_EQ(events(), "canplay,ended,ended");
}

// The window's keys while the player is presented: Space pauses and resumes, Escape closes it as
// its close button does ("ended" once); once closed it takes no key.
TEST_F(NativeVideoTest, SpacePausesAndResumesAndEscapeCloses) {
    loadClip();
    EXPECT_FALSE(holder().controller().pressKey("Space")) << "not presented yet";
    eval("v.play();");
    LarchAVPlayerViewController& controller = holder().controller();
    ASSERT_TRUE(holder().player()->playing());
    EXPECT_TRUE(controller.pressKey("Space"));
    EXPECT_FALSE(holder().player()->playing());
    EXPECT_TRUE(controller.pressKey("Space"));
    EXPECT_TRUE(holder().player()->playing());
    EXPECT_FALSE(controller.pressKey("A"));
    EXPECT_TRUE(holder().player()->playing());
    EXPECT_TRUE(controller.pressKey("Escape"));
    EXPECT_EQ(topVideoController(), nullptr);
    EXPECT_FALSE(holder().player()->playing());
    EXPECT_FALSE(controller.pressKey("Escape"));
    EXPECT_FALSE(controller.pressKey("Space"));
    EXPECT_FALSE(holder().player()->playing());
    EXPECT_EQ(events(), "canplay,ended");
}

// A page loading the next clip: while one plays, or at "ended" with play() right before the new
// item's load. The presented player plays the new item to its end.
TEST_F(NativeVideoTest, ANewItemLoadedWhilePlayingPlaysToItsEnd) {
    const struct {
        const char* name;
        const char* waitFor;
        const char* then;
    } cases[] = {{"load while playing", "v.currentTime >= 0.3", "v.load();"},
                 {"play then load at the end", "ev.indexOf('ended') >= 0", "v.play(); v.load();"}};
    for (const auto& c : cases) {
        eval("ev = [];");
        loadClip();
        eval("v.play();");
        ASSERT_TRUE(pumpUntil([this] { pump(); }, [&] { return evalNumber(std::string("(") + c.waitFor + ") ? 1 : 0") == 1; }))
            << c.name;
        eval("ev = [];");
        eval(c.then);
        ASSERT_TRUE(waitForEvent("ended")) << c.name;
        EXPECT_EQ(events(), "canplay,ended") << c.name;
        EXPECT_EQ(topVideoController(), &holder().controller()) << c.name;
        EXPECT_GE(evalNumber("v.currentTime"), 0.85) << c.name;
        holder().controller().dismiss();
    }
}

TEST_F(NativeVideoTest, AFileThatCannotPlayGivesError) {
    eval("v.src = " + quoted(junk) + "; v.load(); v.play();");
    ASSERT_TRUE(waitForEvent("error"));
    EXPECT_EQ(events(), "error");
    EXPECT_FALSE(video().canPlay());
    EXPECT_EQ(topVideoController(), nullptr);
}

TEST_F(NativeVideoTest, CurrentTimeSeeks) {
    EXPECT_EQ(evalNumber("v.currentTime"), 0);
    EXPECT_EQ(evalNumber("v.duration"), 0);
    loadClip();
    eval("v.currentTime = 0.5;");
    ASSERT_TRUE(pumpUntil([this] { pump(); }, [this] { return std::fabs(evalNumber("v.currentTime") - 0.5) < 0.06; }));
    eval("v.currentTime = NaN;");
    ASSERT_TRUE(pumpUntil([this] { pump(); }, [this] { return evalNumber("v.currentTime") < 0.06; }));
}

TEST_F(NativeVideoTest, PropertiesAndListeners) {
    eval("v.width = 3.9; v.height = -2.5; v.volume = 0.5; v.src = 'a.mp4';");
    EXPECT_EQ(evalNumber("v.width"), 3);
    EXPECT_EQ(evalNumber("v.height"), -2);
    EXPECT_EQ(evalNumber("v.volume"), 0.5);
    EXPECT_EQ(evalString("v.src"), "a.mp4");
    eval("v.width = 'x'; v.height = undefined; v.volume = NaN; v.duration = 9;");
    EXPECT_EQ(evalNumber("v.width"), 0);
    EXPECT_EQ(evalNumber("v.height"), 0);
    EXPECT_EQ(evalNumber("v.volume"), 0);
    EXPECT_EQ(evalNumber("v.duration"), 0);

    EXPECT_EQ(video().listenerCount(NativeVideo::kWaiting), 1u);
    eval("function f() {} v.addEventListener('canplay', f); v.addEventListener('canplay', f);"
         "v.addEventListener('progress', f); v.addEventListener('ended', 5);");
    EXPECT_EQ(video().listenerCount(NativeVideo::kCanPlay), 2u);
    EXPECT_EQ(video().listenerCount(NativeVideo::kEnded), 1u);
    eval("v.removeEventListener('canplay', f);");
    EXPECT_EQ(video().listenerCount(NativeVideo::kCanPlay), 1u);
    // Other objects as `this` do nothing.
    eval("v.play.call({});");
    EXPECT_EQ(topVideoController(), nullptr);
}

TEST_F(NativeVideoTest, SrcAloneChangesNothingAndCanPlayStays) {
    loadClip();
    eval("v.src = " + quoted(junk) + "; v.play();");
    EXPECT_TRUE(holder().player()->playing());
    eval("v.pause(); v.load();");
    ASSERT_TRUE(waitForEvent("error"));
    // The ready state of the first item is never taken back.
    EXPECT_TRUE(video().canPlay());
    EXPECT_EQ(events(), "canplay,error");
}

TEST_F(NativeVideoTest, AVideoLetGoWhilePlayingStopsItsThread) {
    NativeRef<NativeVideo> playing = makeScriptObject<NativeVideo>();
    playing->setSrc(clipPath());
    playing->load();
    ASSERT_TRUE(pumpUntil([this] { pump(); }, [&] { return playing->canPlay(); }));
    playing->play();
    LarchAVPlayerViewController& controller = playing->view().holder().controller();
    ASSERT_TRUE(pumpUntil([this] { pump(); }, [&] { return controller.currentFrame() != nullptr; }));
    EXPECT_EQ(topVideoController(), &controller);
    playing = {};
    EXPECT_EQ(topVideoController(), nullptr);
    EXPECT_TRUE(drain());
}

}  // namespace
}  // namespace larch::testing
