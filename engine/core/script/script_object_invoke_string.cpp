// ScriptObject::invokeAtomWithString: the one-text form of invokeAtom that listeners use.
#include "engine/core/script/script_object.h"

namespace larch {

void ScriptObject::invokeAtomWithString(ScriptObject* object, int nameIndex, std::string_view text) {
    // An empty view may carry no pointer; it still stands for the empty text, never for null.
    const char* chars = text.data() ? text.data() : "";
    const ScriptValue args[] = {ScriptValue::fromString(chars, static_cast<uint32_t>(text.size()))};
    invokeAtom(object, kValueUndefined, nameIndex, args);
}

}  // namespace larch
