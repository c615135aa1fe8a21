// Script arrays and strings from native lists. Each array is made first and filled element by
// element, so no new script value waits in native memory where the collector cannot see it.
#include "engine/core/script/jsc_collections.h"

#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_object.h"

namespace larch::jsc {
namespace {

JSObjectRef makeEmptyArrayForList(JSContextRef ctx) {
    JSValueRef exception = nullptr;
    JSObjectRef array = JSObjectMakeArray(ctx, 0, nullptr, &exception);
    if (exception) {
        printFailure(ctx, "Failed to make array.", exception);
        return nullptr;
    }
    return array;
}

}  // namespace

JSObjectRef makeStringArray(JSContextRef ctx, std::span<const std::string> texts) {
    JSObjectRef array = makeEmptyArrayForList(ctx);
    if (!array) return array;
    for (size_t i = 0; i < texts.size(); ++i)
        setPropertyAtIndex(ctx, array, static_cast<unsigned>(i), makeJSString(ctx, texts[i]));
    return array;
}

JSObjectRef makeObjectIdArray(JSContextRef ctx, std::span<ScriptObject* const> objects,
                              std::span<const int32_t> ids) {
    JSObjectRef array = makeEmptyArrayForList(ctx);
    for (size_t i = 0; i < objects.size(); ++i) {
        ScriptObject* object = objects[i];
        if (array) {
            const auto slot = static_cast<unsigned>(2 * i);
            setPropertyAtIndex(ctx, array, slot, wrapNativeObject(ctx, object));
            setPropertyAtIndex(ctx, array, slot + 1, makeNumber(ctx, i < ids.size() ? ids[i] : 0));
        }
        if (object) object->dropPlainRef();
    }
    return array;
}

JSValueRef makeScriptString(JSContextRef ctx, std::string_view text) { return makeJSString(ctx, text); }

}  // namespace larch::jsc
