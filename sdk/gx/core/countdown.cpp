// The countdown service on the main loop's timers.
#include "sdk/gx/core/countdown.h"

#include "platform/runloop/timer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace gx {

// Runs countdowns side by side, one entry per key, with table_ as their owner. Starting one
// schedules a zero-delay call, which sets up the one-second timer and makes the first tick; each
// tick then reports the remaining time and lowers it, until one finds it used up and finishes.
// Timer callbacks hold their entry weakly and tick checks that it is still the one in the table,
// so erasing a key is all a cancel or restart needs.
struct Countdown::Entry {
    // The value the next progress call reports, not the one last reported.
    double remaining = 0;
    Progress progress;
    Finish finish;
    std::string key;
    platform::DelayedCall first;
    // Empty until the first call has run.
    std::optional<platform::Timer> repeating;
};

Countdown::Countdown(platform::RunLoop& loop) : loop_(loop) {}

Countdown::~Countdown() = default;

// A start with 2.5 reports 2.5, 1.5 and 0.5, then finishes on the fourth tick. With zero or less
// the first tick finishes without any progress call.
void Countdown::time(double seconds, Progress progress, Finish finish, const std::string& key) {
    // A restart drops the old entry, and with it its timers and callbacks.
    table_.erase(key);
    auto entry = std::make_shared<Entry>();
    entry->remaining = seconds;
    entry->progress = std::move(progress);
    entry->finish = std::move(finish);
    entry->key = key;
    // The callbacks are stored inside the entry itself; a strong pointer in them would form a
    // cycle and keep a cancelled entry alive.
    const std::weak_ptr<Entry> weak = entry;
    entry->first = platform::DelayedCall(loop_, 0, [this, weak] {
        const auto held = weak.lock();
        if (!held) return;
        // Set up before the first tick, so that a countdown already at zero can stop it there.
        held->repeating.emplace(loop_, 1.0, true, [this, weak](platform::Timer&) {
            if (const auto again = weak.lock()) tick(again);
        });
        tick(held);
    });
    table_[key] = std::move(entry);
}

void Countdown::tick(const std::shared_ptr<Entry>& entry) {
    const auto found = table_.find(entry->key);
    // Compares the entry as well as the key: after a restart the key exists again but belongs to a
    // newer entry.
    if (found == table_.end() || found->second != entry) return;
    if (entry->remaining <= 0) {
        // The entry lives on in `entry` until the call returns; the finish may start the key again.
        table_.erase(found);
        entry->repeating.reset();
        const Finish finish = std::move(entry->finish);
        if (finish) finish(entry->key);
        return;
    }
    // The time is lowered and the callback copied before the call, because progress may cancel or
    // restart this very key.
    const double value = entry->remaining;
    entry->remaining -= 1;
    const Progress progress = entry->progress;
    if (progress) progress(value);
}

void Countdown::cancelTimer(const std::string& key) { table_.erase(key); }

bool Countdown::checkExistTimer(const std::string& key) const { return table_.contains(key); }

std::vector<std::string> Countdown::keys() const {
    std::vector<std::string> out;
    out.reserve(table_.size());
    for (const auto& [key, entry] : table_) out.push_back(key);
    return out;
}

void Countdown::cancelWithPrefix(std::string_view prefix) {
    // Walks the snapshot from keys(), since erasing while iterating over the map would invalidate
    // the iterator.
    for (const std::string& key : keys()) {
        if (!key.starts_with(prefix)) continue;
        // Boot keys are spared by exact match only: the prefix "shop" leaves "shop_time" but
        // removes "shop_time_2".
        if (std::find(std::begin(kBootCountdownKeys), std::end(kBootCountdownKeys), key) != std::end(kBootCountdownKeys))
            continue;
        table_.erase(key);
    }
}

void Countdown::cancelAll() { table_.clear(); }

namespace {

std::string twoDigits(long long value) { return value < 10 ? "0" + std::to_string(value) : std::to_string(value); }

long long wholeSeconds(double seconds) {
    // Written as a negation so that NaN is caught along with negative values; -1 tells the
    // formatters to print zeros.
    if (!(seconds >= 0)) return -1;
    // Far beyond any countdown; keeps the conversion defined.
    return static_cast<long long>(std::min(seconds, 9.0e15));
}

}  // namespace

std::string Countdown::createTimeStingWithTime(double seconds) {
    const long long whole = wholeSeconds(seconds);
    if (whole < 0) return "00:00:00";
    // 3725 seconds give 1 hour, 125 / 60 = 2 minutes and 5 seconds: "01:02:05".
    return twoDigits(whole / 3600) + ":" + twoDigits(whole % 3600 / 60) + ":" + twoDigits(whole % 60);
}

std::string Countdown::createMMSS(double seconds) {
    const long long whole = wholeSeconds(seconds);
    if (whole < 0) return "00:00";
    // Minutes run past 59, so 3725 seconds give "62:05".
    return twoDigits(whole / 60) + ":" + twoDigits(whole % 60);
}

}  // namespace gx
