// The table of the player's systems: rows kept in order, and each sequence's steps sorted by the
// rows' places in it.
#include "engine/core/ios/player_system.h"

#include <algorithm>
#include <array>
#include <utility>

namespace larch {
namespace {

// Keeps the rows in the order they were added and, for each sequence, a list of steps sorted by
// slot number. add and take change the rows and then call rebuild, which has steps work out every
// list afresh, so that run only walks a ready list and calls the hooks. A step holds its row's
// index, so a list is good only until the rows next change.
constexpr size_t kSequenceCount = 7;

}  // namespace

// A row whose name is already there is replaced at its old place, which keeps its turn among equal
// slots; a new name goes last.
void PlayerSystemTable::add(PlayerSystemRow row) {
    auto same = std::find_if(rows_.begin(), rows_.end(), [&](const PlayerSystemRow& r) { return r.name == row.name; });
    if (same != rows_.end()) {
        *same = std::move(row);
    } else {
        rows_.push_back(std::move(row));
    }
    rebuild();
}

// The caller takes over the row with its system; an unknown name gives an empty row and leaves the
// lists as they are.
PlayerSystemRow PlayerSystemTable::take(std::string_view name) {
    auto found = std::find_if(rows_.begin(), rows_.end(), [&](const PlayerSystemRow& r) { return r.name == name; });
    if (found == rows_.end()) return {};
    PlayerSystemRow row = std::move(*found);
    rows_.erase(found);
    rebuild();
    return row;
}

// The pointer goes into rows_, so it must not be kept across an add or take.
const PlayerSystemRow* PlayerSystemTable::find(std::string_view name) const {
    for (const PlayerSystemRow& row : rows_)
        if (row.name == name) return &row;
    return nullptr;
}

std::vector<PlayerSystemTable::Step> PlayerSystemTable::steps(PlayerSequence which) const {
    std::vector<Step> steps;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const PlayerSystemSlots& slots = rows_[i].slots;
        const auto place = [&](int slot, Hook hook) {
            if (slot > 0) steps.push_back({slot, i, hook});
        };
        switch (which) {
            case PlayerSequence::Init:
                place(slots.init, Hook::Init);
                place(slots.start, Hook::Start);
                break;
            case PlayerSequence::Frame: place(slots.frame, Hook::Frame); break;
            case PlayerSequence::Pause: place(slots.pause, Hook::Pause); break;
            // Resume reads the pause slot too, so systems resume in the order they paused, not in
            // reverse.
            case PlayerSequence::Resume: place(slots.pause, Hook::Resume); break;
            case PlayerSequence::Stop: place(slots.stop, Hook::Stop); break;
            case PlayerSequence::Destroy: place(slots.destroy, Hook::Destroy); break;
            case PlayerSequence::Teardown: place(slots.teardown, Hook::Teardown); break;
        }
    }
    // Stable, so that equal slots run in table order and one row's init comes before its start.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.slot < b.slot; });
    return steps;
}

void PlayerSystemTable::rebuild() {
    sequences_.assign(kSequenceCount, {});
    for (size_t i = 0; i < kSequenceCount; ++i) sequences_[i] = steps(static_cast<PlayerSequence>(i));
}

// Runs the steps with from <= slot < to: for the frame, 50 to 70 runs the row at 60 but not the
// one at 90. A hook must not add or take rows, as rebuild would replace the list being walked.
void PlayerSystemTable::run(PlayerSequence which, iOSNativeContext* context, float dt, int from, int to) const {
    const size_t index = static_cast<size_t>(which);
    if (index >= sequences_.size()) return;
    for (const Step& step : sequences_[index]) {
        if (step.slot < from) continue;
        if (step.slot >= to) break;
        PlayerSystem* system = rows_[step.row].system.get();
        if (!system) continue;
        // Teardown takes no context, so it comes before the null check that skips the other hooks.
        if (step.hook == Hook::Teardown) {
            system->teardown();
            continue;
        }
        if (!context) continue;
        switch (step.hook) {
            case Hook::Init: system->init(*context); break;
            case Hook::Start: system->start(*context); break;
            case Hook::Frame: system->frame(*context, dt); break;
            case Hook::Pause: system->pause(*context); break;
            case Hook::Resume: system->resume(*context); break;
            case Hook::Stop: system->stop(*context); break;
            case Hook::Destroy: system->destroy(*context); break;
            case Hook::Teardown: break;
        }
    }
}

std::vector<std::string> PlayerSystemTable::stepNames(PlayerSequence which) const {
    // Indexed by the value of Hook, so the order here must follow the enum's.
    static constexpr std::array<const char*, 8> kHookNames = {"init",  "start", "frame",   "pause",
                                                              "resume", "stop",  "destroy", "teardown"};
    std::vector<std::string> names;
    for (const Step& step : steps(which))
        names.push_back(rows_[step.row].name + "." + kHookNames[static_cast<size_t>(step.hook)]);
    return names;
}

}  // namespace larch
