// The thin invoke forms of ScriptObject that listeners use: texts and numbers in, result dropped.
#include "engine/core/script/script_object.h"

#include "engine/core/script/script_convert.h"

namespace larch {
namespace {

// An empty view may carry no pointer; it still stands for the empty text, never for null. The
// script string is made at once in the object's context, so that the text is not copied on the way
// (answers carry whole rows); an object without a context is called with nothing.
ScriptValue textValue(const ScriptObject* object, std::string_view text) {
    if (!object || !object->context()) return {};
    return ScriptValue::fromRaw(jsc::makeJSString(object->context(), text));
}

ScriptValue numberValue(int64_t number) { return ScriptValue::fromNumber(static_cast<double>(number)); }

}  // namespace

void ScriptObject::invokeAtomWithString(ScriptObject* object, int nameIndex, std::string_view text) {
    const ScriptValue args[] = {textValue(object, text)};
    invokeAtom(object, kValueUndefined, nameIndex, args);
}

void ScriptObject::invokeAtomWithStrings(ScriptObject* object, int nameIndex, std::string_view first,
                                         std::string_view second) {
    const ScriptValue args[] = {textValue(object, first), textValue(object, second)};
    invokeAtom(object, kValueUndefined, nameIndex, args);
}

void ScriptObject::invokeWithString(ScriptObject* object, const char* name, std::string_view text) {
    const ScriptValue args[] = {textValue(object, text)};
    invoke(object, kValueUndefined, name, args);
}

void ScriptObject::invokeWithStringInt(ScriptObject* object, const char* name, std::string_view text, int64_t number) {
    const ScriptValue args[] = {textValue(object, text), numberValue(number)};
    invoke(object, kValueUndefined, name, args);
}

void ScriptObject::invokeWithIntString(ScriptObject* object, const char* name, int64_t number,
                                       std::optional<std::string_view> text) {
    const ScriptValue args[] = {numberValue(number), text ? textValue(object, *text) : ScriptValue::fromString(nullptr)};
    invoke(object, kValueUndefined, name, args);
}

void ScriptObject::invokeWithInts(ScriptObject* object, const char* name, int64_t first, int64_t second) {
    const ScriptValue args[] = {numberValue(first), numberValue(second)};
    invoke(object, kValueUndefined, name, args);
}

}  // namespace larch
