// A journey through the app as a player takes it, read from a plain-text step file and played
// one display frame at a time by the app's loop: waiting for views by accessibility id, tapping,
// typing and dragging them through the test support's hooks (the same hit test a finger meets),
// tapping the game's own buttons by their labels, moving the clock, handing the app an address
// as another app would, taking numbered screenshots with their view trees and screen checks, and
// waiting for a server to see a request. No step names a pixel position.
//
// One step a line; "#" starts a comment; times are seconds of the app's clock. A step that waits
// gives up only when its limit has passed on the app's clock and kMinRealLimitSeconds of real time
// have passed too: servers and workers answer in real time, however many frames that takes.
//   wait ID [LIMIT]            the view is shown (LIMIT default 10)
//   tap ID [LIMIT]             waits, then taps the middle of the view's visible part; of views
//                              sharing the id, the one the player meets first (ui_hooks)
//   type ID TEXT...            waits, then types the rest of the line into the text view
//   drag ID up|down|left|right waits, then drags from the middle of the view's visible part by its
//                              whole visible extent that way (a list moves a screenful)
//   game LABEL [LIMIT]         taps the game's button with that label (one word)
//   advance SECONDS            lets the clock run
//   url ADDRESS                the address arrives as if another app opened it
//   payapp STATUS [LIMIT]      the player ends the latest payment in the payment service's app
//                              (9000 paid, 6001 cancelled, another status failed)
//   background [SECONDS]       the app goes to the background and comes back to the front after
//                              SECONDS (default 1), as when the player leaves for another app
//   shot NAME                  NN-NAME.png, NN-NAME.json (view tree), NN-NAME.check.txt, once the
//                              screen has come to rest (see kRestWaitSeconds)
//   expect SERVER PATH [LIMIT] the server gets a request for PATH after the last one expected of it
// A step that begins with "@portrait" or "@landscape" is played in that orientation of the screen only.
#pragma once

#include "platform/text/text.h"
#include "platform/ui/image_library.h"
#include "platform/ui/window.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

constexpr double kMinRealLimitSeconds = 60;

struct JourneyStep {
    enum class Kind { Wait, Tap, Type, Drag, Game, Advance, Url, Shot, Expect, PayApp, Background };
    Kind kind = Kind::Wait;
    int line = 0;
    // The view's id, the game button's label, the address, the shot's name, the server or the
    // payment's status.
    std::string subject;
    // Typed text, the drag's direction or the expected path.
    std::string text;
    // The limit of a wait, or the time to advance.
    double seconds = 0;
    // The screen's orientation the step is played in.
    enum class Only { Both, Portrait, Landscape };
    Only only = Only::Both;
};

// The steps of a file's text; none, with "line N: what is wrong" in `error`, when a line is not a
// step. Files are capped in size and steps in number.
constexpr size_t kJourneyMaxBytes = 1 << 20;
constexpr size_t kJourneyMaxSteps = 10000;
std::optional<std::vector<JourneyStep>> parseJourney(std::string_view text, std::string* error);
// The same from a file; the error names the file.
std::optional<std::vector<JourneyStep>> readJourney(const std::filesystem::path& file, std::string* error);

// What the runner acts through; the app's loop supplies it.
struct JourneyHost {
    platform::ui::WindowStack& windows;
    // What the screen check draws the windows with.
    platform::FontLibrary& fonts;
    platform::ui::ImageLibrary& images;
    // The app's clock in seconds.
    std::function<double()> now;
    // A tap or drag through the player's overlay over the game (or the windows alone before it);
    // true when a toolkit view took it.
    std::function<bool(platform::ui::Point)> tap;
    std::function<bool(platform::ui::Point, platform::ui::Point)> drag;
    // The game's area on the screen, in points; none while no game runs.
    std::function<std::optional<platform::ui::Rect>()> gameArea;
    std::function<bool(std::string_view)> openUrl;
    // The player ends the latest payment in the payment service's app with the status; false while
    // the app has had none.
    std::function<bool(std::string_view status)> finishPayment;
    // Writes the game's frame with the windows over it as PNG; false with the reason when the game
    // has drawn no frame yet (the windows alone are written then).
    std::function<bool(const std::filesystem::path&, std::string*)> writeFrame;
    // Reading a frame back costs more than drawing it: frames are kept from a call with true, a
    // frame before a shot, until one with false. None: every frame is kept.
    std::function<void(bool)> keepFrames;
    // Remote pictures still downloading or decoding for the windows: a shot waits for them (up to
    // kPictureWaitSeconds of real time). None: a shot waits for nothing.
    std::function<size_t()> picturesLoading;
    // The views the app's animations are still taking toward a rest (Animator::movingViews: a
    // slide, a fade, a bar filling): a shot waits for them, and for scroll views settling. None:
    // only for the scroll views.
    std::function<std::vector<std::shared_ptr<platform::ui::View>>()> moving;
    // The passing messages on the screen (toasts), held or fading out. One a shot finds held at
    // full strength belongs to the screen it was asked for: its fade, begun while the shot waits
    // for the rest to settle, is not waited for. None: every fade is waited for.
    std::function<std::vector<std::shared_ptr<platform::ui::View>>()> messages;
    // The app leaves the front (true) or comes back to it (false). None: a background step fails.
    std::function<void(bool background)> setBackground;
};

// How long a shot waits, in real time, for the remote pictures of its screen.
inline constexpr double kPictureWaitSeconds = 30;
// How long a shot waits, on the app's clock, for what moves on its screen (a page sliding in or
// out, a dialog springing up, a cover fading, a bar filling) to come to rest. A shot taken with
// something still moving after that names it in its .check.txt.
inline constexpr double kRestWaitSeconds = 10;

class JourneyRunner {
public:
    // Shots go to `out`; requests are read from `out`/transcript.jsonl, one JSON object a line
    // with "server" and "path", appended by the servers.
    JourneyRunner(std::vector<JourneyStep> steps, std::filesystem::path out);

    enum class State { Running, Done, Failed };
    // Called once a frame: does what the current steps can do now.
    State poll(JourneyHost& host);
    // "line N: why", once failed.
    const std::string& failure() const { return failure_; }
    // The game tells its buttons as it lays them out: a JSON array of {"label", "rect": [x, y, w, h]}
    // in its CSS pixels.
    void setGameButtons(std::string_view json);
    // What each step did, one line each, for the app's output.
    std::function<void(const std::string&)> report;

private:
    // True when the step is done; false to look again next frame (failure_ set when it cannot be).
    // `waited` is on the app's clock; `late` says the step's limit has passed on both clocks.
    bool act(JourneyHost& host, const JourneyStep& step, double waited, bool late);
    bool expectRequest(const JourneyStep& step);
    // True once no remote picture is loading, or after waiting kPictureWaitSeconds for them.
    bool picturesIn(JourneyHost& host);
    // True once nothing moves on the screen but the fades of the messages the shot found held, or
    // after the shot's step has waited kRestWaitSeconds (`waited`) with what still moves kept in
    // stillMoving_.
    bool atRest(JourneyHost& host, double waited);
    // Keeps the messages shown at full strength, not fading, as the shot is asked for.
    void noteHeldMessages(JourneyHost& host);
    bool shot(JourneyHost& host, const JourneyStep& step);
    bool fail(const JourneyStep& step, const std::string& why);
    std::optional<platform::ui::Point> gameButton(JourneyHost& host, std::string_view label) const;

    std::vector<JourneyStep> steps_;
    std::filesystem::path out_;
    size_t next_ = 0;
    // When the current step began, on the app's clock and in real time.
    std::optional<double> stepStarted_;
    std::chrono::steady_clock::time_point stepStartedReal_;
    // When the current shot began to wait for its pictures (real time).
    std::optional<std::chrono::steady_clock::time_point> picturesAwaited_;
    // The current shot saw something move; what still moved when it gave up waiting.
    bool restAwaited_ = false;
    // The messages the current shot found held at full strength when it was asked for.
    std::vector<std::weak_ptr<platform::ui::View>> heldMessages_;
    std::vector<std::string> stillMoving_;
    // The current background step has sent the app away.
    bool away_ = false;
    int shots_ = 0;
    nlohmann::json gameButtons_ = nlohmann::json::array();
    // By server: the transcript lines up to its last request an expect matched; servers answer
    // at once, so each keeps its own order.
    std::map<std::string, size_t, std::less<>> transcriptSeen_;
    std::string failure_;
    bool failureShown_ = false;
};

}  // namespace app
