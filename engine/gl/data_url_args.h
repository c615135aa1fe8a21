// The argument kind of a canvas's toDataURL quality, shared by the 2D and WebGL bindings: as in a
// browser, only a number is a quality; any other value (a text among them) is none.
#pragma once

#include "engine/core/script/script_args.h"

#include <JavaScriptCore/JavaScript.h>

#include <optional>

namespace larch::jsc {

template <>
class Arg<std::optional<double>> {
public:
    Arg(JSContextRef ctx, JSValueRef value) {
        if (value && JSValueIsNumber(ctx, value)) value_ = ScriptNumbers::toDouble(ctx, value);
    }
    std::optional<double> get() const { return value_; }

private:
    std::optional<double> value_;
};

}  // namespace larch::jsc
