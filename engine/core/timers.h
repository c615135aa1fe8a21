// The script timers of one engine context: one-shot and repeating script callbacks advanced by the
// context's frame update in whole milliseconds of the frame delta. Main thread only.
#pragma once

#include "engine/core/script/script_object.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace larch {

class Timers {
public:
    Timers() = default;
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // Nothing to set up; always true.
    bool init();
    // Holds the callback and answers the new id (1 for the first timer). Without a callback nothing
    // is stored and the answer is 0, an id no timer has. The timer joins at the next update.
    uint32_t addTimer(CoreFunction* callback, int32_t intervalMs, bool repeat);
    // Marks the timer removed and lets go of its callback; false when no timer has that id.
    // Logarithmic in the number of timers.
    bool removeTimer(int32_t id);
    // Once per frame with the frame delta: fires every timer that ran out, in the order they fell
    // due (those due at once in order of creation). A timer fires at most once per update; a
    // repeating one then starts its full interval again.
    void update(float deltaSeconds);
    // Lets go of every callback and deletes every timer.
    void clear();

    // Timers not yet deleted (removed ones included until the update deletes them).
    size_t size() const { return active_.size() + pending_.size(); }
    // Timer records examined by removeTimer so far, the measure of its cost.
    uint64_t lookupSteps() const { return lookupSteps_; }

private:
    struct Timer {
        uint32_t id = 0;
        int32_t interval = 0;
        ScriptRef<CoreFunction> callback;
        bool repeat = false;
        bool removed = false;
        int32_t remaining = 0;
    };

    uint32_t lastId_ = 0;
    uint64_t lookupSteps_ = 0;
    std::vector<Timer> active_;
    std::vector<Timer> pending_;
};

}  // namespace larch
