// Script values built from native lists for bindings: a string array, the flat object-and-id
// array of batch queries, and a script string from UTF-8 text.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace larch {

class ScriptObject;

namespace jsc {

// The texts as script strings, in order. When the array cannot be made, prints
// "Failed to make array." and the exception and returns what the engine returned.
JSObjectRef makeStringArray(JSContextRef ctx, std::span<const std::string> texts);

// [object 0, id 0, object 1, id 1, ...]: each object's script value (wrapNativeObject) and its id
// as a number. Every non-null object carries one reference from the caller, dropped after
// wrapping, so the wrapper becomes the owner. A missing id reads as 0. Same failure print as
// makeStringArray; the references are dropped on that path too.
JSObjectRef makeObjectIdArray(JSContextRef ctx, std::span<ScriptObject* const> objects,
                              std::span<const int32_t> ids);

// A script string holding the UTF-8 text.
JSValueRef makeScriptString(JSContextRef ctx, std::string_view text);

}  // namespace jsc
}  // namespace larch
