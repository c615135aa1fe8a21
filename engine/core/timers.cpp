// Timer bookkeeping: pending timers join at the next update, fired one-shots are compacted away,
// and a timer is found by a binary search over ids.
#include "engine/core/timers.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace larch {
namespace {

// The frame delta in whole milliseconds, truncated in single precision (16.7 ms counts as 16). A
// delta that is negative, not a number or too large for 32 bits cannot come from a frame clock
// that moves forward: it counts as no time or as the longest time.
int32_t timerDeltaMillis(float deltaSeconds) {
    const float millis = deltaSeconds * 1000.0f;
    if (!(millis > 0.0f)) return 0;
    if (millis >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(millis);
}

}  // namespace

Timers::~Timers() { clear(); }

bool Timers::init() { return true; }

uint32_t Timers::addTimer(CoreFunction* callback, int32_t intervalMs, bool repeat) {
    if (!callback) return 0;
    Timer& timer = pending_.emplace_back();
    timer.id = ++lastId_;
    timer.interval = intervalMs;
    timer.callback.reset(callback);
    timer.repeat = repeat;
    timer.remaining = intervalMs;
    return timer.id;
}

bool Timers::removeTimer(int32_t id) {
    const auto wanted = static_cast<uint32_t>(id);
    // Both lists stay in ascending id order (ids only grow and compaction keeps the order) and
    // every pending id is above every active one, so one binary search in one list finds the
    // timer. A timer added in this frame is still pending, and clearing it before it ever ran
    // must keep it from firing.
    std::vector<Timer>& list = active_.empty() || active_.back().id < wanted ? pending_ : active_;
    const auto it = std::lower_bound(list.begin(), list.end(), wanted, [this](const Timer& t, uint32_t value) {
        ++lookupSteps_;
        return t.id < value;
    });
    if (it == list.end() || it->id != wanted) return false;
    it->removed = true;
    it->callback.reset();
    return true;
}

void Timers::update(float deltaSeconds) {
    if (!pending_.empty()) {
        active_.insert(active_.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
        pending_.clear();
    }
    if (active_.empty()) return;
    const int32_t d = timerDeltaMillis(deltaSeconds);

    bool anyDead = false;
    // As in a browser, the timers that ran out fire in the order they fell due in the frame, those
    // due at once (a negative delay counting as none) in the order they were made.
    struct Due {
        int32_t dueIn = 0;
        size_t index = 0;
    };
    std::vector<Due> due;
    for (size_t i = 0; i < active_.size(); ++i) {
        Timer& timer = active_[i];
        if (timer.removed) {
            anyDead = true;
            continue;
        }
        const int64_t left = static_cast<int64_t>(timer.remaining) - d;
        if (left > 0) {
            timer.remaining = static_cast<int32_t>(left);
        } else {
            due.push_back({std::max(timer.remaining, 0), i});
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.dueIn < b.dueIn; });

    // Callbacks add to pending only, so the list keeps its size while it is walked; clear() from a
    // callback empties it, which the bound check notices. One that removes a timer due later in
    // this update keeps it from firing.
    for (const Due& entry : due) {
        if (entry.index >= active_.size()) break;
        if (active_[entry.index].removed) continue;
        const uint32_t id = active_[entry.index].id;
        if (ScriptRef<CoreFunction> callback = active_[entry.index].callback) callback->call(kValueUndefined, nullptr);
        if (entry.index >= active_.size() || active_[entry.index].id != id) break;
        Timer& timer = active_[entry.index];
        if (timer.repeat) {
            timer.remaining = timer.interval;
        } else {
            timer.removed = true;
            timer.callback.reset();
            anyDead = true;
        }
    }
    if (anyDead) std::erase_if(active_, [](const Timer& t) { return t.removed; });
}

void Timers::clear() {
    pending_.clear();
    active_.clear();
}

}  // namespace larch
