// The player's systems as one ordered table: each system is a row with one small lifecycle
// interface and its places in the context's sequences (init, frame, pause and resume, stop) and in
// the player's destroy. The player makes the table once and every context it builds runs it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace larch {

class iOSNativeContext;

// One system as the player's sequences drive it. A row lives as long as the player, across the
// contexts that reloads build, so it keeps what it makes in the context's member for it (where the
// rest of the engine reaches it), not in itself. Every hook does nothing by default.
class PlayerSystem {
public:
    virtual ~PlayerSystem() = default;
    // Makes the system into the context (context init).
    virtual void init(iOSNativeContext&) {}
    // Starts what init made (context init, after every system is made).
    virtual void start(iOSNativeContext&) {}
    // Its part of the context's frame; dt in seconds.
    virtual void frame(iOSNativeContext&, float /*dt*/) {}
    virtual void pause(iOSNativeContext&) {}
    virtual void resume(iOSNativeContext&) {}
    // Stops the system and deletes it from the context (context stop).
    virtual void stop(iOSNativeContext&) {}
    // The context is being deleted: whatever stop left goes.
    virtual void destroy(iOSNativeContext&) {}
    // The player's destroy, for systems that live as long as the player.
    virtual void teardown() {}

    // Events, delivered to every row in table order. The game drew its first frame and runs:
    virtual void gameRunning(iOSNativeContext&) {}
    // After every frame: whether memory is low now.
    virtual void memoryState(iOSNativeContext&, bool /*low*/) {}
    // The application went to the background.
    virtual void background(iOSNativeContext&) {}
};

// Where a row takes part in each sequence: a step number of that sequence (the numbers are listed
// with the sequences in player_system_rows.h); 0 takes no part. Init and start share the numbers
// of the context's init; pause and resume share one number.
struct PlayerSystemSlots {
    int init = 0;
    int start = 0;
    int frame = 0;
    int pause = 0;
    int stop = 0;
    int destroy = 0;
    int teardown = 0;
};

struct PlayerSystemRow {
    std::string name;
    PlayerSystemSlots slots;
    std::unique_ptr<PlayerSystem> system;
};

// The sequences of the table; Init holds both the init and the start hooks.
enum class PlayerSequence { Init, Frame, Pause, Resume, Stop, Destroy, Teardown };

class PlayerSystemTable {
public:
    PlayerSystemTable() = default;
    PlayerSystemTable(PlayerSystemTable&&) = default;
    PlayerSystemTable& operator=(PlayerSystemTable&&) = default;

    // A new row after the others; a row of the same name is replaced in place instead.
    void add(PlayerSystemRow row);
    // The row taken out of the table; an empty row when there is none of that name.
    PlayerSystemRow take(std::string_view name);
    const PlayerSystemRow* find(std::string_view name) const;
    const std::vector<PlayerSystemRow>& rows() const { return rows_; }

    // Runs the steps of the sequence whose slots lie in [from, to) on the context, in slot order
    // (ties in row order). Teardown runs without a context.
    void run(PlayerSequence which, iOSNativeContext* context, float dt = 0, int from = 1, int to = kEnd) const;
    // Delivers an event to every row, in row order.
    template <class F>
    void each(F&& event) const {
        for (const PlayerSystemRow& row : rows_)
            if (row.system) event(*row.system);
    }

    // The steps of the sequence as "ROW.HOOK" ("timers.start"), in the order run() takes them.
    std::vector<std::string> stepNames(PlayerSequence which) const;

    static constexpr int kEnd = 1 << 30;

private:
    enum class Hook { Init, Start, Frame, Pause, Resume, Stop, Destroy, Teardown };
    struct Step {
        int slot = 0;
        size_t row = 0;
        Hook hook = Hook::Init;
    };
    std::vector<Step> steps(PlayerSequence which) const;

    std::vector<PlayerSystemRow> rows_;
    // Each sequence's steps in order, rebuilt when the rows change.
    std::vector<std::vector<Step>> sequences_;
    void rebuild();
};

// Runs one sequence of the table around the context's own steps: upTo(n) runs the rows placed
// before the context's step n, rest() the rows after the last one.
class PlayerSequenceRun {
public:
    PlayerSequenceRun(const PlayerSystemTable& table, PlayerSequence which, iOSNativeContext* context, float dt = 0)
        : table_(table), which_(which), context_(context), dt_(dt) {}
    void upTo(int step) {
        table_.run(which_, context_, dt_, next_, step);
        next_ = step + 1;
    }
    void rest() { upTo(PlayerSystemTable::kEnd); }
    // Passes over the rows placed before step n without running them.
    void skipTo(int step) { next_ = step + 1; }

private:
    const PlayerSystemTable& table_;
    PlayerSequence which_;
    iOSNativeContext* context_;
    float dt_;
    int next_ = 1;
};

}  // namespace larch
