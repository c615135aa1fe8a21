// Animations found by comparing the shown views' values before and after the block; each changed
// property becomes a track, and the tracks of one block share its completion.
#include "platform/ui/animation.h"

#include "platform/runloop/timer.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::ui {

// Keeps a list of running tracks, one per view and property, and works out their values from the
// loop's clock when presented() asks. animate() snapshots the model, runs the block, compares, and
// hands the differences to start(), while addAnimation() passes one given track the same way.
// start() sets one timer per group and runs the display link, whose frames only mark views for
// drawing and drop stale tracks. A group ends through its timer in finishGroup() or, track by
// track, through interrupt() and endTrackOf(). `done` keeps its completion to a single call.
struct Animator::Group {
    std::uint64_t id = 0;
    Completion completion;
    bool finished = true;
    bool done = false;
    std::size_t live = 0;
    RunLoop::TimerId timer = 0;
};

struct Animator::Track {
    std::weak_ptr<View> view;
    const View* key = nullptr;
    AnimatedProperty property = AnimatedProperty::Alpha;
    LayerValues from;
    LayerValues to;
    double start = 0;  // loop seconds, after the delay
    AnimationOptions options;
    // Added with its own values: the model is not its end value and shows again after it.
    bool leavesModel = false;
    std::shared_ptr<Group> group;

    // A NaN or a count below 1 gives one run; infinity passes through and makes total() infinite.
    double runs() const { return std::max(1.0, std::isnan(options.repeatCount) ? 1.0 : options.repeatCount); }
    // Going back counts as a run of its own: 0.2 s repeated 3 times with autoreverses lasts 0.2 *
    // 3 * 2 = 1.2 s.
    double total() const { return options.duration * runs() * (options.autoreverses ? 2 : 1); }

    // Sets the track's property in `into` to its value at loop time `now`.
    void valueAt(double now, LayerValues& into) const {
        const double elapsed = now - start;
        if (elapsed < 0) return copyValue(property, from, into);
        // Reached when the frame comes before the group's timer has removed the track. An added
        // track writes nothing here, so the model value already in `into` stays.
        if (elapsed >= total()) {
            if (!leavesModel) copyValue(property, options.autoreverses ? from : to, into);
            return;
        }
        // Whole part is the run, fraction the place in it. With duration 0.2 and elapsed 0.25,
        // spans is 1.25 and t is 0.25; if autoreversing, run 1 is odd and goes back, so t becomes
        // 0.75.
        const double spans = elapsed / options.duration;
        double t = spans - std::floor(spans);
        if (options.autoreverses && static_cast<long long>(std::floor(spans)) % 2 == 1) t = 1 - t;
        const double p = options.spring ? springProgress(*options.spring, options.duration, t)
                                        : curveProgress(options.curve, t);
        interpolateValue(property, from, to, p, into);
    }
};

namespace {

// Having a window is not enough: it must also be in the stack's list at this moment.
bool shownIn(const WindowStack& windows, View& view) {
    Window* window = view.window();
    if (!window) return false;
    const auto shown = windows.frontToBack();
    return std::any_of(shown.begin(), shown.end(), [&](const auto& w) { return w.get() == window; });
}

// Parents come before their children. The references are weak, so a view destroyed by the block is
// skipped afterwards instead of being kept alive.
void collect(View& view, std::vector<std::pair<std::weak_ptr<View>, LayerValues>>& out) {
    out.emplace_back(view.weak_from_this(), modelValues(view));
    for (const auto& child : view.subviews()) collect(*child, out);
}

// Marks the view's tree for drawing again: its shown values moved.
void redraw(View& view) { view.setCenter(view.center()); }

// valueAt() divides by the duration and adds the delay to the clock, so zero, negative or
// non-finite durations and non-finite delays are refused. An infinite repeat count is accepted.
bool usable(const AnimationOptions& options) {
    return std::isfinite(options.duration) && options.duration > 0 && std::isfinite(options.delay) &&
           !std::isnan(options.repeatCount);
}

}  // namespace

// The link's own time argument is ignored; values are read against loop_.nowSeconds(), the same
// clock as the timers.
Animator::Animator(RunLoop& loop, const WindowStack& windows)
    : loop_(loop), windows_(windows), frames_(loop, [this](double) { onFrame(); }) {}

// The timers capture `this`, so they must be cancelled here. Tracks of one group share a timer,
// and zeroing the id stops a second cancel. Completions still waiting are not called.
Animator::~Animator() {
    frames_.stop();
    for (const Track& track : tracks_)
        if (track.group->timer != 0) loop_.cancelTimer(track.group->timer), track.group->timer = 0;
}

void Animator::animate(double duration, const std::function<void()>& changes, Completion completion) {
    AnimationOptions options;
    options.duration = duration;
    animate(options, changes, std::move(completion));
}

void Animator::animate(const AnimationOptions& options, const std::function<void()>& changes, Completion completion) {
    std::vector<std::pair<std::weak_ptr<View>, LayerValues>> before;
    // Views added during the block are absent from this snapshot and so appear without animation.
    for (const auto& window : windows_.frontToBack()) collect(*window, before);
    auto group = std::make_shared<Group>();
    group->id = nextGroup_++;
    group->completion = std::move(completion);
    // The outer id is put back after the block, so inAnimationBlock() stays true for the rest of
    // an enclosing block.
    const std::uint64_t outer = std::exchange(openGroup_, group->id);
    if (changes) changes();
    openGroup_ = outer;

    const double now = loop_.nowSeconds();
    std::vector<Track> fresh;
    for (const auto& [weak, old] : before) {
        std::shared_ptr<View> view = weak.lock();
        if (!usable(options) || !view || !shownIn(windows_, *view)) continue;
        const LayerValues model = modelValues(*view);
        for (AnimatedProperty property : kAnimatedProperties) {
            if (sameValue(property, old, model)) continue;
            // A block run inside this one animates what it changed itself.
            const auto same = [&](const Track& t) { return t.key == view.get() && t.property == property; };
            // Ids grow, so a track with a higher id than this group was made while the block ran.
            // If the outer block is 4 and the inner 5, the outer one sees the same difference but
            // leaves that property to 5.
            if (std::any_of(tracks_.begin(), tracks_.end(), [&](const Track& t) { return same(t) && t.group->id > group->id; }))
                continue;
            Track track{view, view.get(), property, old, model, now + std::max(0.0, options.delay), options, false, group};
            // Starts from what is on screen: the value of an animation it replaces, if any.
            for (const Track& running : tracks_)
                if (same(running)) running.valueAt(now, track.from);
            // Must follow the loop above, which reads the old track's value before this erases it.
            // An alpha showing 0.4 on its way to 1 then starts its new motion at 0.4, not at the
            // model's 1.
            interrupt(same);
            fresh.push_back(std::move(track));
        }
    }
    if (fresh.empty()) return postCompletion(std::move(group->completion), true);
    start(std::move(fresh), group);
}

void Animator::addAnimation(View& view, AnimatedProperty property, const LayerValues& from, const LayerValues& to,
                            const AnimationOptions& options, Completion completion) {
    // Unlike animate(), which reports true when nothing is animated, an animation that cannot run
    // reports false.
    if (!usable(options) || !shownIn(windows_, view)) return postCompletion(std::move(completion), false);
    auto group = std::make_shared<Group>();
    group->id = nextGroup_++;
    group->completion = std::move(completion);
    // The replaced track's value on screen is not carried over: the new one starts from the
    // caller's `from`.
    interrupt([&](const Track& t) { return t.key == &view && t.property == property; });
    std::vector<Track> fresh;
    fresh.push_back({view.weak_from_this(), &view, property, from, to,
                     loop_.nowSeconds() + std::max(0.0, options.delay), options, true, group});
    start(std::move(fresh), group);
}

// Needs at least one track, all with the same start and options, since the first one's end serves
// as the end of the group.
void Animator::start(std::vector<Track> tracks, const std::shared_ptr<Group>& group) {
    group->live = tracks.size();
    const double end = tracks.front().start + tracks.front().total();
    for (Track& track : tracks) {
        if (auto view = track.view.lock()) redraw(*view);
        tracks_.push_back(std::move(track));
    }
    // A group that repeats forever gets no timer and ends only by interruption.
    if (std::isfinite(end)) {
        std::weak_ptr<Group> weak = group;
        group->timer = loop_.addTimer(secondsToLoopTime(end - loop_.nowSeconds()), [this, weak] {
            if (auto g = weak.lock()) {
                // The timer has fired, so the id is cleared before anything could try to cancel
                // it.
                g->timer = 0;
                finishGroup(g);
            }
        });
    }
    if (!frames_.isRunning()) frames_.start();
}

template <typename Match>
void Animator::interrupt(Match match) {
    // Matching tracks leave the list before any redraw or group bookkeeping, so presented() no
    // longer counts them and the walk over tracks_ is already over.
    std::vector<Track> ended;
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        if (match(*it)) {
            ended.push_back(std::move(*it));
            it = tracks_.erase(it);
        } else {
            ++it;
        }
    }
    for (Track& track : ended) {
        if (auto view = track.view.lock()) redraw(*view);
        endTrackOf(*track.group, false);
    }
    if (tracks_.empty()) frames_.stop();
}

// One interrupted track makes the whole group unfinished, but the completion waits for the rest.
// If a block moved centre and alpha and alpha is interrupted, live goes from 2 to 1; the timer
// later ends the centre and finishGroup() reports false.
void Animator::endTrackOf(Group& group, bool finished) {
    group.finished = group.finished && finished;
    if (group.live > 0) --group.live;
    if (group.live > 0 || group.done) return;
    group.done = true;
    if (group.timer != 0) loop_.cancelTimer(group.timer), group.timer = 0;
    postCompletion(std::move(group.completion), group.finished);
}

// Runs inside the loop's timer callback, so the completion is called directly instead of being
// posted. Erasing the tracks first lets the redraw show the model values.
void Animator::finishGroup(const std::shared_ptr<Group>& group) {
    std::vector<std::shared_ptr<View>> views;
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        if (it->group == group) {
            if (auto view = it->view.lock()) views.push_back(std::move(view));
            it = tracks_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& view : views) redraw(*view);
    if (tracks_.empty()) frames_.stop();
    if (group->done) return;
    group->done = true;
    group->live = 0;
    // Called last, when the list, the link and the group are settled, so the completion may start
    // new animations.
    if (Completion completion = std::move(group->completion)) completion(group->finished);
}

// No value is advanced here; marking the views is enough, because presented() computes from the
// current time.
void Animator::onFrame() {
    // Views that left their windows, or whose value was set again outside an animation, stop.
    interrupt([this](const Track& t) {
        std::shared_ptr<View> view = t.view.lock();
        if (!view || !shownIn(windows_, *view)) return true;
        return !t.leavesModel && !sameValue(t.property, modelValues(*view), t.to);
    });
    for (const Track& track : tracks_)
        if (auto view = track.view.lock()) redraw(*view);
}

// Posting keeps the callback out of the middle of animate() or interrupt(). The job holds the
// completion but not the animator, so it doesn't depend on the animator's lifetime.
void Animator::postCompletion(Completion completion, bool finished) {
    if (!completion) return;
    loop_.post([completion = std::move(completion), finished] { completion(finished); });
}

void Animator::removeAllAnimations(const View& view) {
    interrupt([&](const Track& t) { return t.key == &view; });
}

bool Animator::isAnimating(const View& view) const {
    return std::any_of(tracks_.begin(), tracks_.end(), [&](const Track& t) { return t.key == &view; });
}

// A view with several tracks is listed once, and tracks without an end are passed over.
std::vector<std::shared_ptr<View>> Animator::movingViews() const {
    std::vector<std::shared_ptr<View>> out;
    for (const Track& track : tracks_) {
        if (!std::isfinite(track.total())) continue;
        std::shared_ptr<View> view = track.view.lock();
        if (view && std::find(out.begin(), out.end(), view) == out.end()) out.push_back(std::move(view));
    }
    return out;
}

// Gives nothing for a view without tracks. Otherwise each track overwrites its own property on a
// copy of the model, so a view fading only in alpha keeps its model centre and bounds.
std::optional<LayerValues> Animator::presented(const View& view) const {
    std::optional<LayerValues> out;
    const double now = loop_.nowSeconds();
    for (const Track& track : tracks_) {
        if (track.key != &view) continue;
        if (!out) out = modelValues(view);
        track.valueAt(now, *out);
    }
    return out;
}

}  // namespace platform::ui
