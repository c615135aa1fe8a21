// The web adapter's Audio playing a WAV fetched from the loopback server on OpenAL's wave backend,
// a failed download, a source replaced as a browser replaces it; and Blob sizes over every kind of
// part.
#include "tests/engine/scripts/services/services_test_support.h"
#include "tests/engine/scripts/web_page_fixture.h"
#include "tests/engine/services/media/audio_test_support.h"
#include "tests/platform/media/wav_files.h"
#include "tests/support/file_bytes.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace larch::playertest {
namespace {

constexpr const char* kAudioHarness = R"JS(
function watch(a, name) {
  ['canplaythrough', 'play', 'pause', 'ended', 'error'].forEach(function (type) {
    a.addEventListener(type, function (e) { log(name + ' ' + type + (e.target === a ? '' : ' wrong target')); });
  });
  return a;
}
)JS";

class MediaTest : public WebServicesFixture {
protected:
    void SetUp() override {
        WebServicesFixture::SetUp();
        // OpenAL writes to a wave file instead of a device.
        testing::waveOutputPath();
        const std::string path = root + "/tone.wav";
        ASSERT_TRUE(testing::writeToneWav(path, 22050, 1, 2205, 440.0));
        wav = testing::readFileBytes(path);
        const std::string longPath = root + "/long.wav";
        ASSERT_TRUE(testing::writeToneWav(longPath, 22050, 1, 6615, 440.0));
        longWav = testing::readFileBytes(longPath);
        // Long enough that a pause lands while it plays however slow the frames are.
        const std::string fivePath = root + "/five.wav";
        ASSERT_TRUE(testing::writeToneWav(fivePath, 22050, 1, 22050 * 5, 440.0));
        fiveWav = testing::readFileBytes(fivePath);
        http.server().Get("/game/five.wav", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(fiveWav, "audio/wav");
        });
        http.server().Get("/game/long.wav", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(longWav, "audio/wav");
        });
        http.server().Get("/game/tone.wav", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(wav, "audio/wav");
        });
        // The tone, once the test lets it go.
        http.server().Get("/game/held.wav", [this](const httplib::Request&, httplib::Response& response) {
            for (int i = 0; i < 600 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            response.set_content(wav, "audio/wav");
        });
        http.server().Get("/game/missing.wav", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
        });
        // Fetched fine, but no sound can be made of it.
        http.server().Get("/game/bad.wav", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string("RIFF\x10\0\0\0WAVEjunk") + std::string(64, 'Z'), "audio/wav");
        });
        startWeb();
        js(kAudioHarness);
    }

    std::string wav;
    std::string longWav;
    std::string fiveWav;
    std::atomic<bool> released{false};
};

// As a browser's audio element: play() before the file has arrived leaves the audio playing (not
// paused), and it plays once the file is there; a pause() before that keeps it silent.
TEST_F(MediaTest, PlayBeforeTheFileArrivesPlaysOnceItCan) {
    js("var a = watch(new Audio('held.wav'), 'a'); a.play(); log('paused ' + a.paused);"
       "var b = watch(new Audio('held.wav?b'), 'b'); b.play(); b.pause(); log('b paused ' + b.paused);");
    ASSERT_TRUE(framesUntil("lines.length >= 5")) << js("lines.join(';')");
    // As in a browser, each play() and b's pause() are heard at once.
    EXPECT_EQ(js("take() + ' ' + a.paused"), "paused false;b paused true;a play;b play;b pause false");
    released = true;
    ASSERT_TRUE(framesUntil("lines.join().indexOf('a ended') >= 0")) << js("lines.join(';')");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('b canplaythrough') >= 0")) << js("lines.join(';')");
    const std::string seen = js("take()");
    EXPECT_NE(seen.find("a canplaythrough"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("b play"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("b ended"), std::string::npos) << seen;
    EXPECT_EQ(js("a.paused + ' ' + b.paused"), "true true");
}

// A loader that waits for loadeddata or canplay, or reads readyState, goes on as in a browser; a
// volume change and a clone's play are heard.
TEST_F(MediaTest, TheEventsABrowserRaisesAroundLoadingAndPlaying) {
    js("var seen = []; function hear(a, name) {"
       "  ['loadstart', 'durationchange', 'loadedmetadata', 'loadeddata', 'canplay', 'canplaythrough', 'play',"
       "   'playing', 'waiting', 'pause', 'ended', 'volumechange'].forEach(function (type) {"
       "    a.addEventListener(type, function () { seen.push(name + ' ' + type + ' ' + a.readyState); }); });"
       "  return a; }"
       "var a = hear(new Audio('tone.wav'), 'a'); log('ready ' + a.readyState);");
    ASSERT_TRUE(framesUntil("seen.join().indexOf('canplaythrough') >= 0")) << js("seen.join(';')");
    EXPECT_EQ(js("take() + ';' + seen.join(';')"),
              "ready 0;a loadstart 0;a durationchange 1;a loadedmetadata 1;a loadeddata 2;a canplay 3;a canplaythrough 4");
    // A source replaced at once has no loadstart of its own.
    js("seen = []; var r = hear(new Audio('long.wav'), 'r'); r.src = 'tone.wav';");
    ASSERT_TRUE(framesUntil("seen.join().indexOf('r canplaythrough') >= 0")) << js("seen.join(';')");
    EXPECT_EQ(js("seen.filter(function (e) { return e.indexOf('loadstart') >= 0; }).join(';')"), "r loadstart 0");
    js("seen = []; a.volume = 0.5; a.volume = 0.5; a.play();");
    ASSERT_TRUE(framesUntil("seen.join().indexOf('ended') >= 0")) << js("seen.join(';')");
    EXPECT_EQ(js("seen.join(';')"), "a volumechange 4;a play 4;a playing 4;a ended 4");
    js("seen = []; var c = hear(a.cloneNode(), 'c'); c.play();");
    ASSERT_TRUE(framesUntil("seen.join().indexOf('c ended') >= 0")) << js("seen.join(';')");
    const std::string clone = js("seen.join(';')");
    EXPECT_NE(clone.find("c loadstart"), std::string::npos) << clone;
    EXPECT_NE(clone.find("c play"), std::string::npos) << clone;
    EXPECT_NE(clone.find("c canplaythrough"), std::string::npos) << clone;
    // As in a browser, a play that waited for the clone's data is "playing" once it has it.
    EXPECT_NE(clone.find("c play 0;c waiting 0;"), std::string::npos) << clone;
    EXPECT_NE(clone.find("c canplay 3;c playing 3;c canplaythrough 4;"), std::string::npos) << clone;
    // A play given before the file arrived alike.
    js("seen = []; var h = hear(new Audio('held.wav'), 'h'); h.play();");
    released = true;
    ASSERT_TRUE(framesUntil("seen.join().indexOf('h ended') >= 0")) << js("seen.join(';')");
    const std::string held = js("seen.join(';')");
    EXPECT_NE(held.find("h canplay 3;h playing 3;h canplaythrough 4;"), std::string::npos) << held;
}

// As a browser's: muted reads false at first; muting is heard as a volume change, keeps the volume
// the page reads and silences the sound until unmuted; a clone starts unmuted.
TEST_F(MediaTest, MutedSilencesAndKeepsTheVolume) {
    js("var m = watch(new Audio('tone.wav'), 'm'); var changes = 0;"
       "m.addEventListener('volumechange', function () { ++changes; });");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "m canplaythrough");
    js("log(JSON.stringify(m.muted)); m.volume = 0.5; m.muted = true; m.muted = true;"
       "log(m.muted + ' ' + m.volume); m.volume = 0.25; log(m.volume);");
    ASSERT_TRUE(framesUntil("changes >= 3")) << js("changes");
    EXPECT_EQ(js("take() + ' ' + changes"), "false;true 0.5;0.25 3");
    js("m.muted = false; log(m.muted + ' ' + m.volume + ' ' + m.cloneNode().muted);");
    ASSERT_TRUE(framesUntil("changes >= 4")) << js("changes");
    EXPECT_EQ(js("take() + ' ' + changes"), "false 0.25 false 4");
    // The loop is the element's own setting and goes with a clone; the volume does not.
    js("m.loop = true; var k = m.cloneNode(); log(k.loop + ' ' + k.volume + ' ' + new Audio().cloneNode().loop);");
    EXPECT_EQ(js("take()"), "true 1 false");
}

// As a browser's: a volume that is not finite throws a TypeError, one outside 0..1 an
// IndexSizeError, and the volume set before stays; the volume reads back as the page wrote it.
TEST_F(MediaTest, VolumeOutsideItsRangeThrowsAndKeepsTheOld) {
    struct Case {
        const char* value;
        const char* seen;
    };
    const Case cases[] = {
        {"NaN", "TypeError: Failed to set the 'volume' property on 'HTMLMediaElement': The provided double value is "
                "non-finite. 0.25"},
        {"Infinity", "TypeError: Failed to set the 'volume' property on 'HTMLMediaElement': The provided double value "
                     "is non-finite. 0.25"},
        {"'x'", "TypeError: Failed to set the 'volume' property on 'HTMLMediaElement': The provided double value is "
                "non-finite. 0.25"},
        {"2", "IndexSizeError: Failed to set the 'volume' property on 'HTMLMediaElement': The volume provided (2) is "
              "outside the range [0, 1]. 0.25"},
        {"-0.1", "IndexSizeError: Failed to set the 'volume' property on 'HTMLMediaElement': The volume provided "
                 "(-0.1) is outside the range [0, 1]. 0.25"},
        {"'0.3'", "0.3"},
        {"null", "0"},
        {"1", "1"},
    };
    js("var n = new Audio('tone.wav');");
    for (const Case& c : cases) {
        const std::string set = std::string("n.volume = 0.25; try { n.volume = ") + c.value +
                                "; String(n.volume); } catch (e) {"
                                " (e instanceof (e.name === 'TypeError' ? TypeError : DOMException) ? e.name : '?') +"
                                " ': ' + e.message + ' ' + n.volume; }";
        EXPECT_EQ(js(set), c.seen) << c.value;
    }
}

// As a browser's audio element: what the page sets while the file is on its way reads back at
// once and once the file is there; a volume set later is the one kept.
TEST_F(MediaTest, SettingsMadeBeforeTheFileArrivesHold) {
    const char* read = "log([v.volume, v.muted, v.loop, v.currentTime.toFixed(2)].join());";
    js(std::string("var v = watch(new Audio('held.wav'), 'v'); v.volume = 0.25; v.muted = true; v.loop = true;"
                   "v.currentTime = 0.05;") + read);
    released = true;
    ASSERT_TRUE(framesUntil("lines.join().indexOf('canplaythrough') >= 0")) << js("lines.join(';')");
    js(read);
    EXPECT_EQ(js("take()"), "0.25,true,true,0.05;v canplaythrough;0.25,true,true,0.05");
    js("v.muted = false; v.volume = 0.5; v.loop = false; v.play();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('ended') >= 0")) << js("lines.join(';')");
    js("log([v.volume, v.muted, v.loop].join());");
    EXPECT_EQ(js("take()"), "v play;v ended;0.5,false,false");
}

TEST_F(MediaTest, AudioLoadsPlaysAndEnds) {
    js("var a = watch(new Audio('tone.wav'), 'a'); log('src ' + a.src);");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('canplaythrough') >= 0"));
    EXPECT_EQ(js("take()"), "src tone.wav;a canplaythrough");
    EXPECT_EQ(js("Math.round(a.duration * 10)"), "1");
    js("a.volume = 0.5; a.play(); log('after play');");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('ended') >= 0")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"), "after play;a play;a ended");
    EXPECT_EQ(js("a.volume"), "0.5");
}

// As a browser's audio element: play() answers a promise, and music set to loop starts again
// from the beginning instead of ending.
TEST_F(MediaTest, AudioSetToLoopPlaysAgainAndPlayAnswersAPromise) {
    js("var a = watch(new Audio('tone.wav'), 'a');");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('canplaythrough') >= 0"));
    js("take(); a.loop = true; var answer = a.play(); log('loop ' + a.loop + ' ' + typeof answer.then);"
       "var furthest = 0, wrapped = false;"
       "(function watchTime() { var t = a.currentTime; if (t + 0.02 < furthest) wrapped = true;"
       "  furthest = Math.max(furthest, t); if (!wrapped) requestAnimationFrame(watchTime); })();");
    ASSERT_TRUE(framesUntil("wrapped || lines.join().indexOf('ended') >= 0")) << js("lines.join(';')");
    EXPECT_EQ(js("wrapped + ' ' + a.paused"), "true false");
    EXPECT_EQ(js("take()"), "loop true function;a play");
    js("a.pause();");
    ASSERT_TRUE(framesUntil("a.paused"));
}

// As a browser's audio element: a new source loads in place of the old one (also one still
// downloading); the source it has, written again, changes nothing.
TEST_F(MediaTest, ANewSourceReplacesTheOldOne) {
    js("var b = watch(new Audio(), 'b'); b.src = ''; b.src = 'tone.wav'; log(b.src);");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('canplaythrough') >= 0"));
    EXPECT_EQ(js("take() + ' ' + Math.round(b.duration * 10)"), "tone.wav;b canplaythrough 1");
    js("b.src = 'tone.wav'; b.src = 'long.wav'; log(b.src);");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('canplaythrough') >= 0"));
    EXPECT_EQ(js("take() + ' ' + Math.round(b.duration * 10)"), "long.wav;b canplaythrough 3");
    // Replaced while downloading: only the last source arrives.
    js("var d = watch(new Audio('tone.wav'), 'd'); d.src = 'long.wav';");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('canplaythrough') >= 0"));
    EXPECT_EQ(js("take() + ' ' + d.src + ' ' + Math.round(d.duration * 10)"), "d canplaythrough long.wav 3");
    // A clone plays the same arrived file.
    js("var c = watch(b.cloneNode(), 'c'); log(c.src);");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('canplaythrough') >= 0"));
    EXPECT_EQ(js("take() + ' ' + Math.round(c.duration * 10)"), "long.wav;c canplaythrough 3");
}

// What a browser's audio element reads where the sound itself forgets: the length before the
// file is there, the place a pause left, the end once it ended.
TEST_F(MediaTest, TheElementKeepsItsPlaceLengthAndEnd) {
    js("var a = watch(new Audio('five.wav'), 'a'); log('before ' + a.duration + ' ' + a.ended + ' ' + a.error);");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('canplaythrough') >= 0"));
    EXPECT_EQ(js("take()"), "before NaN false null;a canplaythrough");
    js("a.play();");
    ASSERT_TRUE(framesUntil("a.currentTime >= 0.05")) << js("lines.join(';')");
    js("a.pause(); var pausedAt = a.currentTime;");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('a pause') >= 0")) << js("lines.join(';')");
    EXPECT_EQ(js("take() + ' ' + (a.currentTime === pausedAt) + ' ' + (pausedAt >= 0.05) + ' ' + a.paused"),
              "a play;a pause true true true");
    js("a.addEventListener('ended', function () {"
       "  log('at end ' + (a.currentTime === a.duration) + ' ' + Math.round(a.duration * 10) + ' ' + a.ended); });"
       "a.currentTime = 4.8; log('moved ' + a.currentTime); a.play();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('at end') >= 0")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"), "moved 4.8;a play;a ended;at end true 50 true");
    // Played again, it is no longer at its end.
    js("a.play(); log(a.ended + ' ' + a.paused);");
    EXPECT_EQ(js("take()"), "false false");
    js("a.pause();");
}

// As a browser's: a file that cannot play gives a MediaError of code 4, and play() is refused
// with NotSupportedError, asked before or after the failure; a play that waited for its file
// waits once.
TEST_F(MediaTest, AFileThatCannotPlayRefusesPlay) {
    js("var b = watch(new Audio('bad.wav'), 'b');"
       "b.play().then(function () { log('early kept'); }, function (e) { log('early refused ' + e.name); });");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('early') >= 0")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"), "b play;b error;early refused NotSupportedError");
    EXPECT_EQ(js("b.error.code + ' ' + b.error.MEDIA_ERR_SRC_NOT_SUPPORTED"), "4 4");
    js("b.play().then(function () { log('late kept'); }, function (e) { log('late refused ' + e.name); });");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('late') >= 0")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"), "late refused NotSupportedError");

    js("var waits = 0; var h = watch(new Audio('held.wav'), 'h');"
       "h.addEventListener('waiting', function () { ++waits; });"
       "h.play().then(function () { log('held kept'); });");
    released = true;
    ASSERT_TRUE(framesUntil("lines.join().indexOf('h ended') >= 0")) << js("lines.join(';')");
    EXPECT_EQ(js("take() + ' ' + waits"), "h play;h canplaythrough;held kept;h ended 1");
}

TEST_F(MediaTest, AFailedDownloadIsLoggedAndReported) {
    js("var m = watch(new Audio('missing.wav'), 'm');");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('m error') >= 0"));
    EXPECT_EQ(js("take()"), "m error");
    EXPECT_TRUE(loggedContaining("Downloading missing.wav FAILED. errorCode: 404"));
}

// A video element of a page whose server answers every file with 404.
class VideoPageTest : public WebPageFixture {
protected:
    void SetUp() override {
        WebPageFixture::SetUp();
        startWeb();
        installPageDocument("");
        parsePage("<html><body></body></html>");
    }
};

// As in a browser, a video whose file is missing raises "error" (on each listener once, as the
// engine calls them), a removal for the other phase leaving a listener, and its source reads ""
// until one is given.
TEST_F(VideoPageTest, AVideoWhoseFileIsMissingRaisesError) {
    js("var v = document.createElement('video'); log('src [' + v.src + ']');"
       "function failed(e) { log('v error ' + arguments.length + ' ' + e.type + ' ' + (e.target === v)); }"
       "v.addEventListener('error', failed); v.addEventListener('error', failed);"
       "function capF() { log('capF'); } v.addEventListener('error', capF, true); v.removeEventListener('error', capF);"
       "function plainG() { log('plainG'); } v.addEventListener('error', plainG);"
       "v.removeEventListener('error', plainG, true);"
       "v.addEventListener('error', function () { log('last'); });"
       "function removed() { log('removed'); }"
       "v.addEventListener('error', removed); v.removeEventListener('error', removed);"
       "v.src = 'missing.mp4'; log('src ' + v.src); v.load();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('last') >= 0")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"), "src [];src missing.mp4;v error 1 error true;capF;plainG;last");
    EXPECT_TRUE(loggedContaining("missing.mp4 FAILED. errorCode: 404"));
}

// As a browser's video element before its clip is there: its members, and sizes as it takes them.
TEST_F(VideoPageTest, AVideoReadsAsABrowsersBeforeItsClip) {
    js("var w = document.createElement('video');");
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"[w.paused, w.loop, w.controls, w.duration, w.width, w.height].join()", "true,false,false,NaN,0,0"},
        {"w.width = 3.7; w.height = -2.5; w.width + ',' + w.height", "3,0"},
        {"w.width = NaN; w.height = 3e9; w.width + ',' + w.height", "0,0"},
        {"w.play(); var p = w.paused; w.pause(); p + ',' + w.paused", "false,true"},
    };
    for (const auto& c : cases) EXPECT_EQ(js(c.script), c.expected) << c.script;
}

// As a browser's audio element: its settings (loop, autoplay, preload, the muted default, the
// source) are its attributes, read and written either way, and a clone takes every attribute but
// none of the state (volume).
TEST_F(MediaTest, AudioSettingsAreItsAttributesAndACloneTakesThem) {
    struct Case {
        const char* steps;
        const char* read;
        const char* expected;
    };
    const Case cases[] = {
        {"", "[x.hasAttribute('preload'), x.getAttribute('preload'), x.preload, x.autoplay, x.getAttribute('src'), x.src]",
         R"([true,"auto","auto",false,null,""])"},
        {"x.setAttribute('LOOP', ''); x.setAttribute('autoplay', 'false'); x.setAttribute('preload', 'None');"
         " x.setAttribute('muted', ''); x.setAttribute('data-k', 'v');",
         "[x.loop, x.autoplay, x.preload, x.muted, x.defaultMuted, x.getAttribute('autoplay'), x.getAttribute('data-k')]",
         R"([true,true,"none",false,true,"false","v"])"},
        {"x.loop = true; x.autoplay = true; x.preload = 'metadata'; x.defaultMuted = true;",
         "[x.getAttribute('loop'), x.getAttribute('autoplay'), x.getAttribute('preload'), x.getAttribute('muted'), x.muted]",
         R"(["","","metadata","",false])"},
        {"x.src = 'tone.wav'; x.loop = true; x.removeAttribute('loop'); x.removeAttribute('preload');"
         " x.removeAttribute('src'); x.autoplay = true; x.autoplay = false;",
         "[x.loop, x.preload, x.src, x.hasAttribute('src'), x.hasAttribute('autoplay'), x.getAttribute('none')]",
         R"([false,"metadata","",false,false,null])"},
        {"", "['', 'bogus', 'AUTO', 'none'].map(function (v) { x.setAttribute('preload', v); return x.preload; })",
         R"(["auto","metadata","auto","none"])"},
        {"x.src = 'tone.wav'; x.loop = true; x.volume = 0.3; x.autoplay = true; x.preload = 'none';"
         " x.setAttribute('data-k', 'v'); var c = x.cloneNode(); x.loop = false;",
         "[c.loop, c.volume, c.autoplay, c.preload, c.getAttribute('data-k'), c.src, x.loop, c.tagName]",
         R"([true,1,true,"none","v","tone.wav",false,"AUDIO"])"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(js(std::string("(function () { var x = new Audio(); ") + c.steps + " return JSON.stringify(" + c.read +
                     "); })()"),
                  c.expected)
            << c.steps;
    }
}

// An audio element of a page: document.createElement('audio') is an audio that loads and plays, as
// in a browser, with no attributes of its own; cloned, it takes them.
class AudioPageTest : public WebPageFixture {
protected:
    void SetUp() override {
        WebPageFixture::SetUp();
        testing::waveOutputPath();
        const std::string path = root + "/tone.wav";
        ASSERT_TRUE(testing::writeToneWav(path, 22050, 1, 2205, 440.0));
        wav = testing::readFileBytes(path);
        http.server().Get("/game/tone.wav", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(wav, "audio/wav");
        });
        startWeb();
        installPageDocument("");
        parsePage("<html><body></body></html>");
        js(kAudioHarness);
    }

    std::string wav;
};

TEST_F(AudioPageTest, ACreatedAudioElementPlaysAndClones) {
    js("var b = watch(document.createElement('audio'), 'b'); b.setAttribute('loop', ''); b.src = 'tone.wav';"
       "var d = b.cloneNode(true); b.removeAttribute('loop');"
       "log(JSON.stringify([d.loop, b.loop, d.getAttribute('loop'), b.hasAttribute('preload'), b.preload, b.tagName]));");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('b canplaythrough') >= 0")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"), R"([true,false,"",false,"metadata","AUDIO"];b canplaythrough)");
    js("b.play();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('b ended') >= 0")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"), "b play;b ended");
    // Put into the page and taken out, it knows its parent as the element made by the engine did;
    // an image alike.
    EXPECT_EQ(js("[document.body.appendChild(b) === b, b.parentNode === document.body,"
                 " document.body.removeChild(b) === b, b.parentNode].join()"),
              "true,true,true,");
    EXPECT_EQ(js("var i = document.createElement('img'); [document.body.appendChild(i) === i,"
                 " i.parentNode === document.body, document.body.removeChild(i) === i, i.parentNode].join()"),
              "true,true,true,");
}

TEST_F(MediaTest, BlobSizesAndBytes) {
    struct Case {
        const char* parts;
        const char* size;
    };
    const Case cases[] = {
        {"['ab', new Uint8Array([1, 2])]", "4"},
        {"['a\\u0000bc']", "4"},                      // a NUL is a byte of the text
        {"['\\u00e9\\u4e2d']", "5"},                   // two and three bytes
        {"['\\ud83d\\ude00', '\\ud800']", "7"},        // a pair is four bytes, a lone surrogate three
        {"[new String('xyz'), new ArrayBuffer(3)]", "6"},
        {"[new DataView(new ArrayBuffer(8), 2, 3), new Uint16Array(2)]", "7"},
        // Any other part is its text, as a browser takes it.
        {"[5]", "1"},
        {"[{}]", "15"},
        {"[true, null]", "8"},
        {"[[1, 2]]", "3"},
        {"[new Blob(['abc']), 7, undefined]", "13"},
        {"[]", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(js(std::string("new Blob(") + c.parts + ").size"), c.size) << c.parts;
    }
    EXPECT_EQ(js("var b = new Blob(['h\\u00e9\\u0000!', new Uint8Array([0, 255])], {type: 'x/y'});"
                 "b.type + ' ' + Array.prototype.join.call(new Uint8Array(b.data), ',') + ' ' + new Blob([]).type.length"),
              "x/y 104,195,169,0,33,0,255 0");
}

}  // namespace
}  // namespace larch::playertest
