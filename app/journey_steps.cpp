// Reading and playing the journey's step file.
#include "app/journey_steps.h"

#include "platform/foundation/file_read.h"
#include "platform/ui/text_input_view.h"
#include "platform/ui/renderer.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/tree_dump.h"
#include "platform/ui/visible_part.h"
#include "tests/support/screen_check.h"
#include "tests/support/ui_hooks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

namespace app {
namespace {

using Kind = JourneyStep::Kind;
namespace hooks = platform::ui::testing;

// Used by wait, tap, game, payapp and expect when the file gives no limit, and by type and drag,
// whose forms have no place for one.
constexpr double kDefaultLimitSeconds = 10;
// How long a background step keeps the app away unless it says.
constexpr double kDefaultAwaySeconds = 1;
// Longer waits are mistakes in the file: the clock would run for hours.
constexpr double kMaxLimitSeconds = 600;

struct KindName {
    const char* name;
    Kind kind;
};
// Step words are matched whole and in lower case. A new kind needs a row here, a case in parseStep
// and one in JourneyRunner::act.
constexpr KindName kKinds[] = {{"wait", Kind::Wait}, {"tap", Kind::Tap},         {"type", Kind::Type},
                               {"drag", Kind::Drag}, {"game", Kind::Game},       {"advance", Kind::Advance},
                               {"url", Kind::Url},   {"shot", Kind::Shot},       {"expect", Kind::Expect},
                               {"payapp", Kind::PayApp}, {"background", Kind::Background}};

// Splits at any run of white space, so the "\r" of a Windows line end disappears too. A blank line
// gives an empty list, which callers test before they use the first word.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// The whole word must be a number: "2.5" and "600" pass, "5s" fails because text is left over,
// "-1" and "601" are out of range, and "inf" is not finite. from_chars does not depend on the
// locale, so the decimal sign is a point everywhere.
std::optional<double> seconds(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0 ||
        value > kMaxLimitSeconds)
        return std::nullopt;
    return value;
}

// A shot's name becomes part of a file name: letters, digits, "-" and "_" only.
bool plainName(std::string_view name) {
    // The ranges are spelled out because isalnum would follow the locale. Without "/" and "." the
    // name can neither reach another folder nor bring its own extension.
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Parses one line that holds a step; the error says what is wrong with it.
std::optional<JourneyStep> parseStep(std::string_view line, int number, std::string& error) {
    // The caller hands over only lines with at least one word, so the search for the first
    // character below finds one.
    JourneyStep step;
    step.line = number;
    // An orientation's marker, then the step.
    if (const size_t start = line.find_first_not_of(" \t"); line[start] == '@') {
        // A marker with nothing after it has no blank to stop at; the line's size then ends it.
        const size_t end = std::min(line.find_first_of(" \t", start), line.size());
        const std::string_view marker = line.substr(start, end - start);
        if (marker != "@portrait" && marker != "@landscape") {
            error = "\"" + std::string(marker) + "\" is not an orientation (@portrait or @landscape)";
            return std::nullopt;
        }
        step.only = marker == "@portrait" ? JourneyStep::Only::Portrait : JourneyStep::Only::Landscape;
        line.remove_prefix(end);
        // Checked again after the marker is cut off, because parts[0] is read below without a
        // test.
        if (words(line).empty()) {
            error = "\"" + std::string(marker) + "\" marks no step";
            return std::nullopt;
        }
    }
    const std::vector<std::string> parts = words(line);
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindName& k) { return parts[0] == k.name; });
    if (kind == std::end(kKinds)) {
        error = "unknown step \"" + parts[0] + "\"";
        return std::nullopt;
    }
    step.kind = kind->kind;
    // The counts leave out the step word itself: with 1 and 2, "tap ID" and "tap ID 5" pass, while
    // "tap" alone gets the form as its error.
    const auto arguments = [&](size_t least, size_t most, const char* form) {
        if (parts.size() - 1 >= least && parts.size() - 1 <= most) return true;
        error = std::string("expected \"") + form + "\"";
        return false;
    };
    // Reads the optional time at this index of parts. A missing one means the default and success;
    // an unreadable one sets the error and returns false.
    const auto limit = [&](size_t at) {
        step.seconds = kDefaultLimitSeconds;
        if (parts.size() <= at) return true;
        const std::optional<double> value = seconds(parts[at]);
        if (!value) error = "\"" + parts[at] + "\" is not a time in seconds (0 to 600)";
        step.seconds = value.value_or(0);
        return value.has_value();
    };
    switch (step.kind) {
    case Kind::Wait:
    case Kind::Tap:
    case Kind::Game:
        if (!arguments(1, 2, step.kind == Kind::Game ? "game LABEL [LIMIT]" : "wait|tap ID [LIMIT]")) return std::nullopt;
        step.subject = parts[1];
        if (!limit(2)) return std::nullopt;
        break;
    case Kind::Type: {
        // There is no upper bound, since each word of the text counts as an argument here.
        if (!arguments(2, SIZE_MAX, "type ID TEXT")) return std::nullopt;
        step.subject = parts[1];
        // The text is the rest of the line after the id, as written.
        const size_t at = line.find(parts[1], line.find(parts[0]) + parts[0].size()) + parts[1].size();
        // The id was searched for after the step word, so an id that also occurs in "type" is not
        // found too early. For "type app.name  Ann  Lee" the rest is "  Ann  Lee", and the trims
        // leave "Ann  Lee" with its inner blanks.
        std::string_view text = line.substr(at);
        text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
        text.remove_suffix(text.size() - (text.find_last_not_of(" \t\r") + 1));
        step.text = text;
        step.seconds = kDefaultLimitSeconds;
        break;
    }
    case Kind::Drag:
        if (!arguments(2, 2, "drag ID up|down|left|right")) return std::nullopt;
        step.subject = parts[1];
        step.text = parts[2];
        // Checked while reading, because act() turns an unknown direction into a drag that moves
        // nowhere.
        if (step.text != "up" && step.text != "down" && step.text != "left" && step.text != "right") {
            error = "a drag goes up, down, left or right, not \"" + step.text + "\"";
            return std::nullopt;
        }
        step.seconds = kDefaultLimitSeconds;
        break;
    case Kind::Advance:
        // The time is required here and is the length of the step, not a limit for it.
        if (!arguments(1, 1, "advance SECONDS")) return std::nullopt;
        step.seconds = kDefaultLimitSeconds;
        if (!limit(1)) return std::nullopt;
        break;
    case Kind::Background:
        if (!arguments(0, 1, "background [SECONDS]")) return std::nullopt;
        if (!limit(1)) return std::nullopt;
        // limit() has just filled in the general default of 10 s; a bare "background" means 1 s
        // instead.
        if (parts.size() == 1) step.seconds = kDefaultAwaySeconds;
        break;
    case Kind::Url:
        if (!arguments(1, 1, "url ADDRESS")) return std::nullopt;
        step.subject = parts[1];
        // Only the presence of "://" is checked; what the address means is left to the app when
        // the step is played.
        if (step.subject.find("://") == std::string::npos) {
            error = "\"" + step.subject + "\" is not an address";
            return std::nullopt;
        }
        break;
    case Kind::Shot:
        if (!arguments(1, 1, "shot NAME")) return std::nullopt;
        step.subject = parts[1];
        if (!plainName(step.subject)) {
            error = "a shot's name is letters, digits, - and _ (up to 64)";
            return std::nullopt;
        }
        break;
    case Kind::PayApp:
        if (!arguments(1, 2, "payapp STATUS [LIMIT]")) return std::nullopt;
        step.subject = parts[1];
        // The service's statuses are a few digits.
        if (step.subject.size() > 8 ||
            !std::all_of(step.subject.begin(), step.subject.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            error = "\"" + step.subject + "\" is not a payment status";
            return std::nullopt;
        }
        if (!limit(2)) return std::nullopt;
        break;
    case Kind::Expect:
        if (!arguments(2, 3, "expect SERVER PATH [LIMIT]")) return std::nullopt;
        step.subject = parts[1];
        step.text = parts[2];
        if (!limit(3)) return std::nullopt;
        break;
    }
    return step;
}

// The middle of the game's button with the label, in screen points.
std::optional<platform::ui::Point> buttonIn(const nlohmann::json& buttons, const platform::ui::Rect& area,
                                            std::string_view label) {
    // The first button that has the label, a readable rectangle and its middle inside the area is
    // taken. One that misses any of these is passed over, so a later button with the same label
    // can still match.
    for (const nlohmann::json& button : buttons) {
        if (!button.is_object() || button.value("label", "") != label) continue;
        const nlohmann::json& r = button["rect"];
        if (!r.is_array() || r.size() != 4 || !std::all_of(r.begin(), r.end(), [](const auto& v) { return v.is_number(); }))
            continue;
        // The rectangle is x, y, width, height, counted from the area's corner. With the area at
        // (0, 20) and [10, 30, 100, 40] the point is (0+10+50, 20+30+20) = (60, 70).
        const platform::ui::Point at{area.minX() + r[0].get<double>() + r[2].get<double>() / 2,
                                     area.minY() + r[1].get<double>() + r[3].get<double>() / 2};
        if (area.contains(at)) return at;
    }
    return std::nullopt;
}

// Shown scroll views still settling (an animated offset): they move as animations do.
void settlingScrollViews(platform::ui::View& view, std::vector<std::shared_ptr<platform::ui::View>>& out) {
    // A hidden view hides its children as well, so motion below it cannot show in the picture and
    // the walk stops here.
    if (view.hidden()) return;
    if (auto* scroll = dynamic_cast<platform::ui::ScrollView*>(&view); scroll && scroll->isAnimating())
        out.push_back(scroll->shared_from_this());
    for (const auto& child : view.subviews()) settlingScrollViews(*child, out);
}

// "%g" keeps messages short: 10 is written "10" and 2.5 "2.5", where std::to_string would write
// "10.000000".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

// All or nothing: the first problem ends the reading and no partial list is returned. The error is
// written only on failure and may be null.
std::optional<std::vector<JourneyStep>> parseJourney(std::string_view text, std::string* error) {
    std::vector<JourneyStep> steps;
    std::string problem;
    int number = 0;
    // A problem set here keeps the loop below from running at all.
    if (text.size() > kJourneyMaxBytes) problem = "the file is over " + std::to_string(kJourneyMaxBytes) + " bytes";
    while (problem.empty() && !text.empty()) {
        // Blank and comment lines are counted too, so the number in an error matches the line in
        // the file.
        ++number;
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline; the bound keeps the cut from going one character
        // past the end.
        text.remove_prefix(std::min(end + 1, text.size()));
        // A "#" starts a comment wherever it stands, also within a typed text or an address: "type
        // ID a#b" types "a".
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (words(line).empty()) continue;
        std::optional<JourneyStep> step = parseStep(line, number, problem);
        if (!step) {
            problem = "line " + std::to_string(number) + ": " + problem;
            break;
        }
        // Tested before the step is added, so a file with exactly kJourneyMaxSteps steps is
        // accepted.
        if (steps.size() == kJourneyMaxSteps) {
            problem = "line " + std::to_string(number) + ": more than " + std::to_string(kJourneyMaxSteps) + " steps";
            break;
        }
        steps.push_back(std::move(*step));
    }
    // A file of blank lines and comments is an error; otherwise it would count as a journey played
    // to its end.
    if (problem.empty() && steps.empty()) problem = "no steps";
    if (problem.empty()) return steps;
    if (error) *error = problem;
    return std::nullopt;
}

std::optional<std::vector<JourneyStep>> readJourney(const std::filesystem::path& file, std::string* error) {
    std::string problem;
    const std::optional<std::string> text = platform::readWholeFile(file.string(), kJourneyMaxBytes, &problem);
    if (!text) {
        if (error) *error = file.string() + ": " + problem;
        return std::nullopt;
    }
    std::optional<std::vector<JourneyStep>> steps = parseJourney(*text, &problem);
    if (!steps && error) *error = file.string() + ": " + problem;
    return steps;
}

void JourneyRunner::setGameButtons(std::string_view json) {
    // With exceptions turned off, bad JSON gives a discarded value, which is no array, so the
    // former layout stays. An empty array is a valid layout and does replace it.
    nlohmann::json buttons = nlohmann::json::parse(json, nullptr, false);
    // A game's layout is a handful of buttons; more is not a layout.
    if (buttons.is_array() && buttons.size() <= 64) gameButtons_ = std::move(buttons);
}

// Without a game area there is no corner to count the rectangles from, so no button is found.
std::optional<platform::ui::Point> JourneyRunner::gameButton(JourneyHost& host, std::string_view label) const {
    const std::optional<platform::ui::Rect> area = host.gameArea ? host.gameArea() : std::nullopt;
    return area ? buttonIn(gameButtons_, *area, label) : std::nullopt;
}

JourneyRunner::JourneyRunner(std::vector<JourneyStep> steps, std::filesystem::path out)
    : steps_(std::move(steps)), out_(std::move(out)) {}

// Meant to be called frame by frame. One call plays every step that finishes at once and stops at
// the first that must wait. The caller should stop at Failed: a further poll would take the
// failure picture again.
JourneyRunner::State JourneyRunner::poll(JourneyHost& host) {
    while (failure_.empty() && next_ < steps_.size()) {
        const JourneyStep& step = steps_[next_];
        // The orientation is the screen's at this moment, not the one at the journey's start. On
        // an upright screen a landscape step compares true with false and is skipped.
        if (step.only != JourneyStep::Only::Both &&
            (step.only == JourneyStep::Only::Landscape) != host.windows.screen().isLandscape()) {
            ++next_;
            continue;
        }
        // The start is noted at the step's first look, so waited is 0 then as long as the host's
        // clock stands still within a frame. The shot step relies on that 0.
        if (!stepStarted_) {
            stepStarted_ = host.now();
            stepStartedReal_ = std::chrono::steady_clock::now();
        }
        const double waited = host.now() - *stepStarted_;
        const std::chrono::duration<double> waitedReal = std::chrono::steady_clock::now() - stepStartedReal_;
        // Both clocks must agree. The host's clock may run ahead of real time, and a step that
        // waits for real work would otherwise run out of time before that work had a chance to
        // finish.
        const bool late = waited >= step.seconds && waitedReal.count() >= kMinRealLimitSeconds;
        // False means either not yet or failed; the test of failure_ after the loop tells the two
        // apart.
        if (!act(host, step, waited, late)) break;
        if (report) report("step " + std::to_string(step.line) + " done at " + number(host.now()) + " s");
        stepStarted_.reset();
        ++next_;
    }
    if (!failure_.empty()) {
        // What the screen showed when the journey stopped, a frame later.
        if (!failureShown_ && host.keepFrames) {
            // The flag makes this detour happen once: this poll asks for frames and still answers
            // Running, the next one takes the picture.
            failureShown_ = true;
            host.keepFrames(true);
            return State::Running;
        }
        // shot() can fail too and would put its own reason in failure_. The first reason is the
        // one to report, so it is put back afterwards.
        const std::string why = failure_;
        failure_.clear();
        // next_ still points at the failed step, because it moves on only after a step is done.
        shot(host, JourneyStep{Kind::Shot, steps_[next_].line, "failed", "", 0});
        failure_ = why;
        return State::Failed;
    }
    return next_ == steps_.size() ? State::Done : State::Running;
}

// Returns false so that act() can record the reason and leave in one statement.
bool JourneyRunner::fail(const JourneyStep& step, const std::string& why) {
    failure_ = "line " + std::to_string(step.line) + ": " + why;
    return false;
}

// True means the step is done. Most kinds make their attempt before they look at late, so a step
// that succeeds on its last try still passes.
bool JourneyRunner::act(JourneyHost& host, const JourneyStep& step, double waited, bool late) {
    switch (step.kind) {
    case Kind::Advance:
        return waited >= step.seconds;
    case Kind::Url:
        // An address nobody takes is not the journey's failure: the app decides what it answers.
        if (!host.openUrl(step.subject) && report) report("nobody took " + step.subject);
        return true;
    case Kind::Shot:
        // A frame later: the picture shows what the steps before did, with the remote pictures
        // they asked for.
        if (waited == 0) {
            // Asked for at the first look, ahead of the later frame in which shot() has the host
            // write its picture.
            if (host.keepFrames) host.keepFrames(true);
            noteHeldMessages(host);
        }
        // The order counts: rest is not examined until the pictures are in, and shot() runs only
        // when both agree, so no files are written early.
        return waited > 0 && picturesIn(host) && atRest(host, waited) && shot(host, step);
    case Kind::Background:
        if (!host.setBackground) return fail(step, "the app cannot be sent to the background here");
        // act() runs again each frame while the app is away; away_ makes the switch to the
        // background happen once.
        if (!away_) {
            away_ = true;
            host.setBackground(true);
        }
        if (waited < step.seconds) return false;
        away_ = false;
        host.setBackground(false);
        return true;
    case Kind::PayApp:
        // Tried again on each poll until a payment is there to be finished.
        if (host.finishPayment && host.finishPayment(step.subject)) return true;
        return late ? fail(step, "no payment waited in the payment app within " + number(step.seconds) + " s") : false;
    case Kind::Expect:
        // A match also uses up the transcript line, so two equal expect steps need two requests.
        if (expectRequest(step)) return true;
        return late ? fail(step, "no request for " + step.text + " reached the " + step.subject + " server within " +
                                     number(step.seconds) + " s")
                    : false;
    case Kind::Game: {
        const std::optional<platform::ui::Point> at = gameButton(host, step.subject);
        // A true answer means a window took the touch and the game did not get it. That fails at
        // once, without waiting for the limit.
        if (at && host.tap(*at)) return fail(step, "the tap on the game's \"" + step.subject + "\" went to a window over it");
        if (at) return true;
        return late ? fail(step, "the game showed no button \"" + step.subject + "\" within " + number(step.seconds) + " s")
                    : false;
    }
    case Kind::Wait:
    case Kind::Tap:
    case Kind::Type:
    case Kind::Drag:
        break;
    }
    // Looked up afresh on each poll, as the screen may have rebuilt its views since; the pointer
    // is not kept beyond this call.
    platform::ui::View* view = hooks::findShownView(host.windows, step.subject);
    if (!view)
        return late ? fail(step, "no view '" + step.subject + "' was shown within " + number(step.seconds) + " s") : false;
    switch (step.kind) {
    case Kind::Tap: {
        const hooks::HookResult tapped = hooks::tapView(host.windows, step.subject, host.tap);
        // A view still sliding in or under a fading cover is tried again until the limit.
        return tapped ? true : late ? fail(step, tapped.failure) : false;
    }
    case Kind::Type: {
        auto* field = dynamic_cast<platform::ui::TextInputView*>(view);
        // Waiting cannot turn another kind of view into a text field, so this fails at once, while
        // a refused focus is tried again until the limit.
        if (!field) return fail(step, hooks::describeView(*view) + " takes no typing");
        if (!field->becomeFirstResponder()) return late ? fail(step, hooks::describeView(*view) + " takes no focus") : false;
        // Emptied first, so the field ends with the step's text rather than with that text added
        // to an old one.
        field->setText("");
        field->insertText(step.text);
        return true;
    }
    case Kind::Drag: {
        // What a finger can reach: the view cut by the screen and by every view above it.
        const std::optional<platform::ui::Rect> part = platform::ui::visibleScreenRect(*view, host.windows.screen().bounds);
        if (!part) return late ? fail(step, hooks::describeView(*view) + " is off the screen") : false;
        // A flick across the whole of what shows: a list moves on by what the player has seen. The
        // finger may leave the view; the view that took the touch follows it.
        const platform::ui::Point from{part->minX() + part->size.width / 2, part->minY() + part->size.height / 2};
        // Up means a smaller y. For a visible part at (0, 100) of 300 by 400, "up" goes from the
        // middle (150, 300) to (150, -100), one full height.
        const double dx = step.text == "left" ? -1 : step.text == "right" ? 1 : 0;
        const double dy = step.text == "up" ? -1 : step.text == "down" ? 1 : 0;
        const platform::ui::Point to{from.x + dx * part->size.width, from.y + dy * part->size.height};
        host.drag(from, to);
        return true;
    }
    // Reached by a wait step: finding the view shown was all it asked for.
    default:
        return true;
    }
}

// The transcript is read from its start each time and lines are told apart by their index, so this
// relies on the file only growing.
bool JourneyRunner::expectRequest(const JourneyStep& step) {
    std::ifstream in(out_ / "transcript.jsonl", std::ios::binary);
    size_t index = 0;
    for (std::string line; std::getline(in, line); ++index) {
        // A line still being written has no end yet: it is read next frame.
        if (in.eof()) break;
        size_t& seen = transcriptSeen_[step.subject];
        // Each server has its own mark. After a match at index 5 the mark is 6, so a later expect
        // for that server cannot match an earlier line, even one that no step asked for. Steps
        // must therefore follow the order of the requests.
        if (index < seen) continue;
        // A line that is not JSON becomes a discarded value, which the object test passes over.
        const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (!entry.is_object() || entry.value("server", "") != step.subject || entry.value("path", "") != step.text) continue;
        seen = index + 1;
        return true;
    }
    return false;
}

// True lets the shot go on. A host without the picturesLoading callback counts as having nothing
// to load.
bool JourneyRunner::picturesIn(JourneyHost& host) {
    if (!host.picturesLoading || host.picturesLoading() == 0) {
        // Pictures that came this frame are drawn in the next.
        const bool cameNow = picturesAwaited_.has_value();
        picturesAwaited_.reset();
        return !cameNow;
    }
    // Measured in real time, since the host's clock need not keep pace with the loading of remote
    // pictures.
    const auto now = std::chrono::steady_clock::now();
    if (!picturesAwaited_) picturesAwaited_ = now;
    if (std::chrono::duration<double>(now - *picturesAwaited_).count() < kPictureWaitSeconds) return false;
    // Taken as it is: the shot's view tree tells which pictures never came.
    if (report) report("shot: remote pictures still loading after " + number(kPictureWaitSeconds) + " s");
    picturesAwaited_.reset();
    return true;
}

// Remembers the messages that are fully shown and still when the shot is asked for. The references
// are weak, so a message may go away while the shot waits.
void JourneyRunner::noteHeldMessages(JourneyHost& host) {
    heldMessages_.clear();
    if (!host.messages) return;
    const std::vector<std::shared_ptr<platform::ui::View>> moving = host.moving ? host.moving() : decltype(moving){};
    for (const auto& message : host.messages())
        if (message->alpha() >= 1 && std::find(moving.begin(), moving.end(), message) == moving.end())
            heldMessages_.push_back(message);
}

bool JourneyRunner::atRest(JourneyHost& host, double waited) {
    std::vector<std::shared_ptr<platform::ui::View>> moving = host.moving ? host.moving() : decltype(moving){};
    // A remembered message may begin to fade while the shot waits; it is taken out here so that
    // its motion does not hold up the picture.
    std::erase_if(moving, [&](const auto& view) {
        return std::any_of(heldMessages_.begin(), heldMessages_.end(), [&](const auto& held) { return held.lock() == view; });
    });
    // Scrolling is gathered separately and added to the host's list, so a list still gliding to
    // its place also counts as motion.
    for (const auto& window : host.windows.frontToBack()) settlingScrollViews(*window, moving);
    if (moving.empty()) {
        // The frame that showed the last motion ended is drawn in the next.
        return !std::exchange(restAwaited_, false);
    }
    restAwaited_ = true;
    // waited runs from the start of the shot step, so time spent on remote pictures counts towards
    // this bound.
    if (waited < kRestWaitSeconds) return false;
    // Taken as it is: its check names what never came to rest.
    restAwaited_ = false;
    // Kept for shot(), which act() calls right after this returns true and which writes these
    // lines to the check file.
    for (const auto& view : moving)
        stillMoving_.push_back("moving: " + hooks::describeView(*view) + ": still moving " + number(kRestWaitSeconds) +
                               " s after the shot was asked for");
    return true;
}

bool JourneyRunner::shot(JourneyHost& host, const JourneyStep& step) {
    heldMessages_.clear();
    char prefix[16];
    // Numbers the files in the order taken, starting at 1: a first shot named "home" becomes
    // "01-home.png". The failure picture draws from the same counter.
    std::snprintf(prefix, sizeof prefix, "%02d-", ++shots_);
    const std::filesystem::path base = out_ / (prefix + step.subject);
    const platform::ui::Renderer renderer(host.fonts, host.images);
    // Rendered even when the host writes its own frame, because checkScreen below compares the
    // views with these pixels.
    const platform::ui::RgbaPixels shown = renderer.renderScreen(host.windows);
    std::string error;
    const bool written = host.writeFrame(base.string() + ".png", &error);
    // Released before any return, so that a failed write does not leave the host keeping frames.
    if (host.keepFrames) host.keepFrames(false);
    // The host's own frame comes first; the rendered picture is the fallback, and the step fails
    // only when neither can be written.
    if (!written && !platform::ui::Renderer::writePng(shown, base.string() + ".png"))
        return fail(step, "cannot write " + base.string() + ".png");
    std::ofstream tree(base.string() + ".json", std::ios::binary | std::ios::trunc);
    tree << platform::ui::dumpScreen(host.windows).dump(1) << '\n';
    std::ofstream check(base.string() + ".check.txt", std::ios::binary | std::ios::trunc);
    for (const hooks::ScreenFinding& finding : hooks::checkScreen(host.windows, shown, host.fonts, host.images))
        check << hooks::describeFinding(finding) << '\n';
    // Taking the lines out empties the list, so the next shot does not repeat them.
    for (const std::string& line : std::exchange(stillMoving_, {})) check << line << '\n';
    if (!tree || !check) return fail(step, "cannot write " + base.string() + ".json or .check.txt");
    if (report) report("shot: " + base.string() + ".png");
    return true;
}

}  // namespace app
