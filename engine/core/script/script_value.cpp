// ScriptValue construction, reading and release.
#include "engine/core/script/script_value.h"

#include "engine/core/script/script_object.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace larch {

// Builds, moves, reads and frees tagged values: the kind within type_ decides which payload_
// member is valid, and flag bits beside it tell owned buffers from borrowed ones. The factories
// copy their input or, with adopt, take it over, so destroy can release blocks with std::free and
// drop one plain reference per held object. A move empties its source, which leaves one value
// responsible for each payload. The element sizes here convert between bytes and element counts,
// and 0 marks a kind that is not a buffer.
size_t bufferElementSize(uint32_t kind) {
    switch (kind) {
        case kValueInt8Buffer:
        case kValueUint8Buffer:
        case kValueArrayBuffer: return 1;
        case kValueInt16Buffer:
        case kValueUint16Buffer: return 2;
        case kValueInt32Buffer:
        case kValueUint32Buffer:
        case kValueFloat32Buffer: return 4;
        case kValueFloat64Buffer: return 8;
        default: return 0;
    }
}

// The block or reference changes hands without a copy or count change; the source becomes
// undefined, so destroying it later frees nothing.
ScriptValue::ScriptValue(ScriptValue&& other) noexcept
    : payload_(other.payload_), length_(other.length_), type_(other.type_) {
    other.payload_.bits = 0;
    other.length_ = 0;
    other.type_ = kValueUndefined;
}

ScriptValue& ScriptValue::operator=(ScriptValue&& other) noexcept {
    if (this != &other) {
        // The old payload must go before it is overwritten. On self-assignment this would free the
        // very payload about to be taken, hence the test above.
        destroy();
        payload_ = other.payload_;
        length_ = other.length_;
        type_ = other.type_;
        other.payload_.bits = 0;
        other.length_ = 0;
        other.type_ = kValueUndefined;
    }
    return *this;
}

ScriptValue ScriptValue::fromNumber(double value) {
    ScriptValue v;
    v.payload_.number = value;
    v.type_ = kValueNumber;
    return v;
}

ScriptValue ScriptValue::fromBool(bool value) {
    ScriptValue v;
    // Clears the full payload before the boolean is written, because destroy tests bits for every
    // kind.
    v.payload_.bits = 0;
    v.payload_.boolean = value;
    v.type_ = kValueBoolean;
    return v;
}

ScriptValue ScriptValue::fromString(const char* text, uint32_t length, bool adopt) {
    ScriptValue v;
    if (!text) {
        v.type_ = kValueObject;
        return v;
    }
    char* block;
    if (adopt) {
        block = const_cast<char*>(text);
    } else {
        // One byte more than the text for the terminator: length 3 takes 4 bytes. Widening first
        // keeps the largest uint32_t length from wrapping to 0 where size_t is 64 bits.
        block = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
        if (!block) {
            v.type_ = kValueObject;
            return v;
        }
        std::memcpy(block, text, length);
        block[length] = '\0';
    }
    v.payload_.text = block;
    v.length_ = length;
    v.type_ = kValueString;
    return v;
}

ScriptValue ScriptValue::fromString(const char* text) {
    return fromString(text, text ? static_cast<uint32_t>(std::strlen(text)) : 0, false);
}

// With adopt the caller's plain reference moves into the value; otherwise one is added. Either way
// destroy drops exactly one.
ScriptValue ScriptValue::fromObject(ScriptObject* object, bool adopt) {
    ScriptValue v;
    if (object && !adopt) object->addPlainRef();
    v.payload_.object = object;
    v.type_ = kValueObject;
    return v;
}

// Adopting takes the malloc'd array and one plain reference for each non-null entry. Empty input
// still gives an object array, not undefined.
ScriptValue ScriptValue::fromObjectArray(ScriptObject* const* objects, uint32_t count, bool adopt) {
    ScriptValue v;
    v.type_ = kValueObjectArray | kValueOwnsBuffer;
    if (count == 0 || !objects) {
        if (adopt) std::free(const_cast<ScriptObject**>(objects));
        return v;
    }
    ScriptObject** array;
    if (adopt) {
        array = const_cast<ScriptObject**>(objects);
    } else {
        array = static_cast<ScriptObject**>(std::malloc(sizeof(ScriptObject*) * count));
        if (!array) return v;
        for (uint32_t i = 0; i < count; ++i) {
            array[i] = objects[i];
            if (array[i]) array[i]->addPlainRef();
        }
    }
    v.payload_.objects = array;
    v.length_ = count;
    return v;
}

ScriptValue ScriptValue::fromBuffer(uint32_t kind, const void* bytes, size_t byteSize, bool adopt) {
    ScriptValue v;
    const size_t elementSize = bufferElementSize(kind);
    if (elementSize == 0) {
        if (adopt) std::free(const_cast<void*>(bytes));
        return v;
    }
    v.type_ = kind | kValueOwnsBuffer;
    if (byteSize == 0 || !bytes) {
        if (adopt) std::free(const_cast<void*>(bytes));
        return v;
    }
    void* block;
    if (adopt) {
        block = const_cast<void*>(bytes);
    } else {
        block = std::malloc(byteSize);
        if (!block) return v;
        std::memcpy(block, bytes, byteSize);
    }
    v.payload_.bytes = block;
    // A partial last element is not counted: 10 bytes of kValueFloat32Buffer give 10 / 4 = 2
    // elements, and byteLength then reports 8.
    v.length_ = static_cast<uint32_t>(byteSize / elementSize);
    return v;
}

// The caller keeps ownership and must keep the bytes alive as long as the value is read. The size
// is given in elements, unlike fromBuffer's bytes.
ScriptValue ScriptValue::fromBorrowedBuffer(uint32_t kind, void* bytes, uint32_t elementCount) {
    ScriptValue v;
    if (!isBufferKind(kind)) return v;
    v.type_ = kind | kValueBorrowedBuffer;
    v.payload_.bytes = bytes;
    v.length_ = bytes ? elementCount : 0;
    return v;
}

ScriptValue ScriptValue::fromPredefinedName(int index) {
    ScriptValue v;
    v.payload_.index = index;
    v.type_ = kValuePredefinedName;
    return v;
}

// No JSValueProtect is taken here, so the holder must see that the collector can still reach the
// value.
ScriptValue ScriptValue::fromRaw(JSValueRef value) {
    ScriptValue v;
    v.payload_.raw = value;
    v.type_ = kValueRaw;
    return v;
}

double ScriptValue::toDouble() const {
    switch (kind()) {
        case kValueNumber: return payload_.number;
        // Parses a leading number and ignores the rest: "12px" gives 12, "abc" gives 0.
        case kValueString: return payload_.text ? std::strtod(payload_.text, nullptr) : 0;
        default: return 0;
    }
}

std::string ScriptValue::toString() const {
    switch (kind()) {
        case kValueUndefined: return "undefined";
        case kValueNumber: {
            // Fixed notation with six decimals, so 3 becomes "3.000000"; the largest double needs
            // about 317 characters, which fits.
            char text[512];
            std::snprintf(text, sizeof text, "%lf", payload_.number);
            return text;
        }
        case kValueBoolean: return payload_.boolean ? "true" : "false";
        case kValueString: return payload_.text ? std::string(payload_.text, length_) : std::string();
        case kValueObject: return payload_.object ? "[Object]" : "null";
        default: return "";
    }
}

bool ScriptValue::isTrue() const {
    const uint32_t k = kind();
    if (k == kValueString) return false;
    if (k == kValueNumber) return payload_.number != 0;
    if (isBufferKind(k)) return length_ != 0;
    if (k == kValueBoolean) return payload_.boolean;
    // For objects and object arrays a set payload counts as true, so null and an empty array are
    // false.
    return payload_.bits != 0;
}

size_t ScriptValue::byteLength() const { return static_cast<size_t>(length_) * bufferElementSize(kind()); }

void ScriptValue::destroy() {
    const uint32_t k = kind();
    // Leaves early with the kind intact, and spares the branches below a null test on the payload.
    if (k == kValueUndefined || payload_.bits == 0) return;
    if (k == kValueObject) {
        payload_.object->dropPlainRef();
    } else if (k == kValueString) {
        std::free(payload_.text);
    } else if (k == kValueObjectArray) {
        for (uint32_t i = 0; i < length_; ++i)
            if (payload_.objects[i]) payload_.objects[i]->dropPlainRef();
        std::free(payload_.objects);
    } else if (isBufferKind(k)) {
        if (!(type_ & kValueBorrowedBuffer)) std::free(payload_.bytes);
    }
    // Numbers, booleans, names and raw values reach this with nothing to free; clearing makes a
    // second destroy harmless.
    payload_.bits = 0;
    type_ = kValueUndefined;
    length_ = 0;
}

}  // namespace larch
