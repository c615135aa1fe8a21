// Listener pairs and their dispatch.
#include "engine/core/script/script_event_listeners.h"

#include <algorithm>

namespace larch {

// Pairs match by address, and a null target equals only another null target.
bool ScriptEventListeners::contains(const CoreFunction* listener, const ScriptObject* target) const {
    return std::find(pairs_.begin(), pairs_.end(), std::pair<CoreFunction*, ScriptObject*>(
                                                       const_cast<CoreFunction*>(listener),
                                                       const_cast<ScriptObject*>(target))) != pairs_.end();
}

void ScriptEventListeners::add(CoreFunction* listener, ScriptObject* target) {
    if (!listener || contains(listener, target)) return;
    // retain() also protects an existing wrapper from collection, so a target held only by this
    // pair keeps its script-side state.
    if (target) target->retain();
    listener->retain();
    pairs_.emplace_back(listener, target);
}

void ScriptEventListeners::remove(CoreFunction* listener, ScriptObject* target) {
    if (!listener) return;
    auto it = std::find(pairs_.begin(), pairs_.end(), std::pair<CoreFunction*, ScriptObject*>(listener, target));
    if (it == pairs_.end()) return;
    // Erased before the releases, since either may delete its object and anything that sets off
    // must find the pair gone.
    pairs_.erase(it);
    listener->release();
    if (target) target->release();
}

void ScriptEventListeners::clear() {
    std::vector<std::pair<CoreFunction*, ScriptObject*>> pairs;
    // The swap empties pairs_ first, so nothing run by a release below meets a half-released pair.
    pairs.swap(pairs_);
    for (auto& [listener, target] : pairs) {
        listener->release();
        if (target) target->release();
    }
}

void ScriptEventListeners::dispatch(std::span<const ScriptValue> args) {
    // The copy holds its own retains, so a pair removed during the dispatch cannot be freed (and its
    // address reused) before the dispatch is over.
    const std::vector<std::pair<CoreFunction*, ScriptObject*>> snapshot = pairs_;
    for (auto& [listener, target] : snapshot) {
        listener->retain();
        if (target) target->retain();
    }
    for (auto& [listener, target] : snapshot) {
        // The lookup is in the live list: a pair removed and added again meanwhile still runs.
        // call() reports a script exception itself, so later listeners still get their turn.
        if (contains(listener, target)) listener->call(kValueUndefined, target, args);
    }
    for (auto& [listener, target] : snapshot) {
        listener->release();
        if (target) target->release();
    }
}

}  // namespace larch
