// ScriptEventListeners: the (listener, target) pairs with which a native event source keeps its
// script listeners; each pair holds one retain on each of its objects.
#pragma once

#include "engine/core/script/script_object.h"
#include "engine/core/script/script_value.h"

#include <span>
#include <utility>
#include <vector>

namespace larch {

class ScriptEventListeners {
public:
    ScriptEventListeners() = default;
    ~ScriptEventListeners() { clear(); }
    ScriptEventListeners(const ScriptEventListeners&) = delete;
    ScriptEventListeners& operator=(const ScriptEventListeners&) = delete;

    // Nothing for a null listener or a pair already present.
    void add(CoreFunction* listener, ScriptObject* target);
    // Removes the first equal pair; nothing when it is absent.
    void remove(CoreFunction* listener, ScriptObject* target);
    void clear();
    // Calls each listener with its target as this. A pair removed meanwhile is skipped; a pair
    // added meanwhile waits for the next dispatch.
    void dispatch(std::span<const ScriptValue> args = {});

    size_t size() const { return pairs_.size(); }
    bool contains(const CoreFunction* listener, const ScriptObject* target) const;

private:
    std::vector<std::pair<CoreFunction*, ScriptObject*>> pairs_;
};

}  // namespace larch
