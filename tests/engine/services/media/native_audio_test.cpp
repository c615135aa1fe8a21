// NativeAudio driven from JavaScript in a real script engine, with a recording callback object,
// played through OpenAL's wave backend: callback orders, what reaches the output file, collection
// while work is in flight, and interruption events.
#include "engine/core/media_system.h"
#include "engine/services/media/bindings/native_audio_binding.h"
#include "engine/services/media/native_audio.h"
#include "tests/engine/services/media/audio_test_support.h"
#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace larch {
namespace {

using namespace larch::testing;

constexpr const char* kRecorder = R"JS(
  function recorder() {
    var r = { log: [] };
    ['onCanplay', 'onEnd', 'onError', 'onTimeUpdate', 'onPlay', 'onPause', 'onStop', 'onWaiting',
     'onSeeking', 'onSeeked'].forEach(function (n) { r[n] = function () { r.log.push(n.slice(2)); }; });
    return r;
  }
  function sound(path, setup) {
    var a = new larch_native.NativeAudio();
    var r = recorder();
    a.setCallbackObject(r);
    if (setup) setup(a);
    a.load(path);
    return { a: a, r: r };
  }
  function count(s, name) { return s.r.log.filter(function (n) { return n === name; }).length; }
)JS";

class NativeAudioTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        waveOutputPath();
        installMediaBindings();
        prepare();
        context->mediaSystem = std::make_unique<MediaSystem>(context.get(), createAudioEngine);
        ASSERT_TRUE(context->mediaSystem->init());
        context->scriptEngine->init();
        eval(kRecorder);
        shortClip = folder.file("short.wav");
        ASSERT_TRUE(writeToneWav(shortClip, 44100, 1, 8820, 440));  // 0.2 s
        midClip = folder.file("mid.wav");
        ASSERT_TRUE(writeToneWav(midClip, 44100, 1, 66150, 440));  // 1.5 s, in one buffer
        longClip = folder.file("long.wav");
        ASSERT_TRUE(writeToneWav(longClip, 44100, 2, 0x100000 / 4 + 1, 440));  // 5.9 s, streamed
        eval("var shortClip = '" + shortClip + "', midClip = '" + midClip + "', longClip = '" + longClip + "';");
    }

    OpenALAudioEngine& audio() { return *dynamic_cast<OpenALAudioEngine*>(context->mediaSystem->audio()); }

    void frame() {
        context->mediaSystem->update(0.005f);
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Frames until the script condition holds (bounded; sound plays in real time).
    bool waitFor(const std::string& condition) {
        const auto end = std::chrono::steady_clock::now() + testing::kPumpTimeout;
        while (evalString("!!(" + condition + ")") != "true" && std::chrono::steady_clock::now() < end) frame();
        return evalString("!!(" + condition + ")") == "true";
    }
    // The engine's queue drained: every notification already due has been delivered.
    void settle() {
        for (int i = 0; i < 3; ++i) frame();
    }
    // Ends the engine (finishing the output file) and reads what was played.
    WavData output() {
        context->mediaSystem.reset();
        return readWav(waveOutputPath());
    }

    TempFolder folder{"native-audio"};
    std::string shortClip;
    std::string midClip;
    std::string longClip;
};

TEST_F(NativeAudioTest, CallbackOrders) {
    struct Case {
        const char* name;
        const char* script;  // makes `s`
        const char* until;
        const char* expected;
    };
    const Case cases[] = {
        {"play before the load finished", "s = sound(shortClip); s.a.play();", "count(s, 'End') === 1",
         "Waiting,Canplay,End"},
        {"autoplay set before load", "s = sound(shortClip, function (a) { a.autoplay = true; });",
         "count(s, 'End') === 1", "Canplay,Play,End"},
        {"stop during playback with autoplay", "s = sound(midClip, function (a) { a.autoplay = true; });",
         "count(s, 'End') === 1", "Canplay,Play,Stop,Seeking,Seeked,Canplay,Play,End"},
        {"loop ends and starts again",
         "s = sound(shortClip, function (a) { a.loop = true; a.autoplay = true; });"
         "s.r.onEnd = function () { s.r.log.push('End'); if (count(s, 'End') === 3) s.a.loop = false; };",
         "count(s, 'End') === 3", "Canplay,Play,End,End,End"},
        {"pause, then play continues", "s = sound(midClip, function (a) { a.autoplay = true; });",
         "count(s, 'End') === 1", "Canplay,Play,Pause,Play,End"},
        {"a failed load, then play waits", "s = sound(shortClip + '.missing'); s.r.onError = function () {"
         "s.r.log.push('Error'); s.a.play(); };", "count(s, 'Waiting') === 1", "Error,Waiting"},
        {"a script's own load error ends the load", "s = sound(shortClip); s.a.onLoadError(); s.a.play();",
         "count(s, 'Error') === 1", "Error"},
        {"a static clip sends no time updates",
         "s = sound(shortClip, function (a) { a.autoplay = true; a.onSetTimeCallback(true); });",
         "count(s, 'End') === 1", "Canplay,Play,End"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eval(std::string("var s; ") + c.script);
        if (std::string(c.name) == "pause, then play continues") {
            ASSERT_TRUE(waitFor("s.a.currentTime > 0.05"));
            eval("s.a.pause();");
            EXPECT_EQ(evalString("s.a.currentTime + ',' + s.a.duration + ',' + s.a.paused"), "0,0,true");
            eval("s.a.play();");
        } else if (std::string(c.name) == "stop during playback with autoplay") {
            ASSERT_TRUE(waitFor("s.a.currentTime > 0.05"));
            eval("s.a.stop();");
            EXPECT_EQ(evalString("s.a.paused"), "false") << "autoplay started it again";
        }
        ASSERT_TRUE(waitFor(c.until)) << evalString("s.r.log.join()");
        settle();
        EXPECT_EQ(evalString("s.r.log.join()"), c.expected);
        eval("s.a.destroy(); s = null;");
    }
}

TEST_F(NativeAudioTest, ASoundAppearsInTheOutputAtItsPitchAndLength) {
    eval("var s = sound(shortClip, function (a) { a.autoplay = true; });");
    ASSERT_TRUE(waitFor("count(s, 'End') === 1"));
    const WavData wav = output();
    ASSERT_EQ(wav.rate, kOutputRate);
    const auto [first, last] = soundingSpan(wav);
    EXPECT_NEAR(static_cast<double>(last - first), 8820, 441);
    const std::vector<double> left = channelOf(wav, 0, first, last);
    EXPECT_GT(goertzel(left, wav.rate, 440), 100 * goertzel(left, wav.rate, 660));
    EXPECT_GT(goertzel(left, wav.rate, 440), 100 * goertzel(left, wav.rate, 220));
}

TEST_F(NativeAudioTest, HalfVolumeHalvesTheAmplitude) {
    eval("var loud = sound(shortClip, function (a) { a.autoplay = true; });");
    ASSERT_TRUE(waitFor("count(loud, 'End') === 1"));
    // At least 50 ms of silence between the two, so a silent 10 ms window separates them.
    const auto gapEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (std::chrono::steady_clock::now() < gapEnd) frame();
    // A volume set before the load reads back at once and after it; the one set later is heard.
    eval("var early = []; var quiet = sound(shortClip, function (a) { a.volume = 0.25; early.push(a.volume); });"
         "early.push(quiet.a.volume);");
    ASSERT_TRUE(waitFor("count(quiet, 'Canplay') === 1"));
    eval("early.push(quiet.a.volume); quiet.a.volume = 0.5; quiet.a.play();");
    ASSERT_TRUE(waitFor("count(quiet, 'End') === 1"));
    EXPECT_EQ(evalString("early.join()"), "0.25,0.25,0.25");
    EXPECT_EQ(evalNumber("quiet.a.volume"), 0.5);
    const WavData wav = output();
    // The two sounds follow one another: the loud one first.
    const auto [first, last] = soundingSpan(wav);
    ASSERT_GT(last, first);
    // The first silent 10 ms after the loud one begins.
    const size_t window = 441;
    size_t gapStart = first;
    while (gapStart + window < last && peakOf(channelOf(wav, 0, gapStart, gapStart + window)) > 200) gapStart += window;
    const double loudPeak = peakOf(channelOf(wav, 0, first, gapStart));
    const double quietPeak = peakOf(channelOf(wav, 0, gapStart, last));
    ASSERT_GT(loudPeak, 1000);
    EXPECT_NEAR(quietPeak / loudPeak, 0.5, 0.03);
}

TEST_F(NativeAudioTest, LoopRepeatsPauseContinuesAndStopSilences) {
    // Pause and stop come while the clip plays: its 1.5 s leave a busy machine's frames time to
    // see it under way.
    struct Case {
        const char* name;
        const char* clip;
        double seconds;  // the clip's length
        const char* script;
        double soundingClips;  // how much of the output sounds, in clip lengths (stop: measured)
    };
    const Case cases[] = {
        {"loop", "shortClip", 0.2, "s.a.loop = true; s.r.onEnd = function () { s.r.log.push('End');"
                 "  if (count(s, 'End') === 2) s.a.loop = false; };", 2},
        {"pause", "midClip", 1.5, "", 1},
        {"stop", "midClip", 1.5, "", 0},
        {"load error", "midClip", 1.5, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        eval(std::string("var s = sound(") + c.clip + ", function (a) { a.autoplay = true; });" + c.script);
        if (std::string(c.name) == "pause") {
            ASSERT_TRUE(waitFor("s.a.currentTime > 0.08"));
            eval("s.a.pause();");
            for (int i = 0; i < 20; ++i) frame();  // 0.1 s or more of silence between the halves
            eval("s.a.play();");
        } else if (std::string(c.name) == "stop") {
            ASSERT_TRUE(waitFor("s.a.currentTime > 0.08"));
            eval("var stoppedAt = s.a.currentTime; s.a.autoplay = false; s.a.stop();");
            for (int i = 0; i < 40; ++i) frame();
        } else if (std::string(c.name) == "load error") {
            // A source that failed to fetch ends the clip that played before it, at once.
            ASSERT_TRUE(waitFor("s.a.currentTime > 0.08"));
            eval("var stoppedAt = s.a.currentTime; s.a.onLoadError();");
            EXPECT_EQ(evalString("s.r.log.join() + ' ' + s.a.paused + ' ' + s.a.currentTime"), "Canplay,Play,Error true 0");
            for (int i = 0; i < 40; ++i) frame();
        }
        const bool cut = std::string(c.name) == "stop" || std::string(c.name) == "load error";
        const double sounding = cut ? evalNumber("stoppedAt") / c.seconds : c.soundingClips;
        if (!cut) {
            ASSERT_TRUE(waitFor("count(s, 'End') >= 1 && s.a.paused"));
        }
        settle();
        const WavData wav = output();
        EXPECT_NEAR(static_cast<double>(soundingFrames(wav)), sounding * c.seconds * kOutputRate, 1400) << c.name;
        TearDown();
    }
}

TEST_F(NativeAudioTest, TimeSetBeforePlayingStartsThereAndStreamsReportTime) {
    eval("var s = sound(longClip); s.a.currentTime = 5; s.a.onSetTimeCallback(true);"
         "s.a.onSetTimeCallback(true); s.a.onSetTimeCallback(false);");
    ASSERT_TRUE(waitFor("count(s, 'Canplay') === 1"));
    eval("s.a.play();");
    auto* native = jsc::nativeObjectOf<NativeAudio>(ctx(), eval("s.a"));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->pendingTime(), 0.0f);
    EXPECT_GE(evalNumber("s.a.currentTime"), 5.0);
    ASSERT_TRUE(waitFor("count(s, 'TimeUpdate') >= 1"));
    EXPECT_GT(evalNumber("s.a.currentTime"), 5.0);
    ASSERT_TRUE(waitFor("count(s, 'End') === 1"));
    // The seek came while the object had a player that had not started; how many time updates
    // the last second brings depends on the stream keeping up, at least one.
    EXPECT_EQ(evalString("/^Seeking,Seeked,Canplay,Play,(TimeUpdate,)+End$/.test(s.r.log.join())"), "true")
        << evalString("s.r.log.join()");
}

TEST_F(NativeAudioTest, AStreamWhoseThreadWasHeldPlaysOnToItsEnd) {
    // The last 1.9 s of the long clip; its thread is kept from refilling for longer than the
    // 0.3 s it has queued, so the source runs dry and stops before the clip's end.
    eval("var s = sound(longClip); s.a.currentTime = 4;");
    ASSERT_TRUE(waitFor("count(s, 'Canplay') === 1"));
    eval("s.a.play();");
    ASSERT_TRUE(waitFor("count(s, 'Play') === 1"));
    // Held from a thread of its own: the frames go on meanwhile, as the game's would.
    AudioPlayer* const player = nativeOf<NativeAudio>("s.a")->player();
    std::atomic<bool> released{false};
    std::thread holder([&] {
        const auto hold = player->holdStream();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        released = true;
    });
    while (!released) frame();
    holder.join();
    ASSERT_TRUE(waitFor("count(s, 'End') === 1"));
    settle();
    EXPECT_EQ(evalString("s.r.log.join()"), "Seeking,Seeked,Canplay,Play,End");
    EXPECT_NEAR(static_cast<double>(soundingFrames(output())), 1.9 * kOutputRate, 0.2 * kOutputRate);
}

TEST_F(NativeAudioTest, CollectedWhileAClipDecodesOrStreams) {
    // While decoding: the object goes with its player; the decode finishes for nobody.
    eval("(function () { sound(shortClip, function (a) { a.autoplay = true; }); })();");
    EXPECT_EQ(audio().playerCount(), 1u);
    for (int i = 0; i < 3 && audio().playerCount() != 0; ++i) collectGarbage();
    EXPECT_EQ(audio().playerCount(), 0u);
    settle();
    EXPECT_EQ(audio().findClip(shortClip)->state, AudioClip::kReady);

    // While streaming: the player's thread is joined as the object goes.
    eval("var g = sound(longClip, function (a) { a.autoplay = true; });");
    ASSERT_TRUE(waitFor("count(g, 'Play') === 1"));
    ASSERT_EQ(audio().playingCount(), 1u);
    ASSERT_TRUE(nativeOf<NativeAudio>("g.a")->player()->hasStreamThread());
    eval("g = null;");
    for (int i = 0; i < 3 && audio().playerCount() != 0; ++i) collectGarbage();
    EXPECT_EQ(audio().playerCount(), 0u);
    EXPECT_EQ(audio().playingCount(), 0u);
    EXPECT_EQ(audio().freeSourceCount(), OpenALAudioEngine::kSourceCount);
    settle();
}

TEST_F(NativeAudioTest, InterruptionsReachScriptAsGlobalEvents) {
    eval("var events = []; larch_native.invokeCallback = function (m) { events.push(JSON.parse(m).value); };"
         "var s = sound(shortClip, function (a) { a.autoplay = true; a.loop = true; });");
    ASSERT_TRUE(waitFor("count(s, 'Play') === 1"));
    audio().sessionHandler().handleInterruption(AudioSessionHandler::kInterruptionBegan);
    EXPECT_TRUE(audio().suspended());
    // An end while the application is in the background waits for it to become active.
    audio().sessionHandler().setApplicationActive(false);
    audio().sessionHandler().handleInterruption(AudioSessionHandler::kInterruptionEnded);
    EXPECT_EQ(evalNumber("events.length"), 1);
    audio().sessionHandler().handleDidBecomeActive();
    EXPECT_EQ(evalString("events.join('|')"),
              R"({"cmd": "AudioInterruptionBegin"}|{"cmd": "AudioInterruptionEnd"})");
    // The application's resume brings the looping sound back.
    context->mediaSystem->resume();
    EXPECT_FALSE(audio().suspended());
    ASSERT_TRUE(waitFor("count(s, 'End') >= 1"));
}

}  // namespace
}  // namespace larch

namespace larch {
namespace {

TEST_F(NativeAudioTest, PropertiesArgumentsAndThisAreCheckedAtTheBoundary) {
    EXPECT_EQ(evalString("var a = new larch_native.NativeAudio();"
                         "[a.duration, a.currentTime, a.volume, a.paused, a.buffered, a.autoplay, a.loop].join()"),
              "0,0,1,true,0,false,false");
    // Without a player the setters only keep the values for later; NaN reads as 0.
    EXPECT_EQ(evalString("a.currentTime = 'soon'; a.volume = NaN; a.autoplay = 1; a.loop = '';"
                         "[a.currentTime, a.volume, a.autoplay, a.loop].join()"),
              "0,0,true,false");
    EXPECT_EQ(evalString("a.currentTime = 0.5; a.volume = 0.75; [a.currentTime, a.volume].join()"), "0.5,0.75");
    // Another object as `this`, or a missing argument, does nothing harmful.
    EXPECT_EQ(evalString("var p = Object.getPrototypeOf(a); p.play.call({}); p.load.call(7, shortClip);"
                         "typeof p.stop.call(undefined)"),
              "undefined");
    eval("var s = sound(); s.a.setCallbackObject(s.r);");
    ASSERT_TRUE(waitFor("count(s, 'Error') === 1")) << "load() tries the path \"undefined\"";
    // A non-object clears the callback object; the sound still plays.
    eval("var t = sound(shortClip); t.a.setCallbackObject(5); t.a.play();");
    ASSERT_TRUE(waitFor("!t.a.paused"));
    ASSERT_TRUE(waitFor("t.a.paused"));
    settle();
    EXPECT_EQ(evalString("t.r.log.join()"), "");
    // After destroy nothing is called and play does nothing.
    eval("var u = sound(shortClip); u.a.destroy(); u.a.play(); u.a.currentTime = 1;");
    settle();
    EXPECT_EQ(evalString("u.r.log.join() + '|' + u.a.paused"), "|true");
}

}  // namespace
}  // namespace larch
