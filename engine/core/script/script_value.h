// ScriptValue: the 16-byte tagged value native code builds and reads without the script engine
// (arguments and results of script calls, event payloads, texts, native objects, byte buffers).
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace larch {

class ScriptObject;

// Kinds live in the low byte of the type word.
enum ScriptValueKind : uint32_t {
    kValueAuto = 0,  // only as a wanted kind
    kValueUndefined = 1,
    kValueNumber = 2,
    kValueBoolean = 3,
    kValueString = 4,
    kValueObject = 5,
    kValuePredefinedName = 6,
    kValueRaw = 9,
    kValueObjectArray = 0x70,
    kValueInt8Buffer = 0x80,
    kValueUint8Buffer = 0x81,
    kValueInt16Buffer = 0x82,
    kValueUint16Buffer = 0x83,
    kValueInt32Buffer = 0x84,
    kValueUint32Buffer = 0x85,
    kValueFloat32Buffer = 0x86,
    kValueFloat64Buffer = 0x87,
    kValueArrayBuffer = 0x88,
};

constexpr uint32_t kValueOwnsBuffer = 0x100;
constexpr uint32_t kValueBorrowedBuffer = 0x200;

constexpr bool isBufferKind(uint32_t kind) { return kind >= kValueInt8Buffer && kind <= kValueArrayBuffer; }
// Bytes per element of a typed-buffer kind; 0 for other kinds.
size_t bufferElementSize(uint32_t kind);

// Move-only: the value owns what its kind says it owns (a text copy, a plain reference on an
// object, the entries of an object array, an owned buffer) and frees it once, when it dies.
class ScriptValue {
public:
    ScriptValue() = default;  // undefined
    ~ScriptValue() { destroy(); }
    ScriptValue(ScriptValue&& other) noexcept;
    ScriptValue& operator=(ScriptValue&& other) noexcept;
    ScriptValue(const ScriptValue&) = delete;
    ScriptValue& operator=(const ScriptValue&) = delete;

    static ScriptValue undefined() { return {}; }
    static ScriptValue fromNumber(double value);
    static ScriptValue fromBool(bool value);
    // Copies the text into a new NUL-terminated block unless adopt, which takes over a malloc'd
    // block of length + 1 bytes. A null text is script null (an object value with no object).
    static ScriptValue fromString(const char* text, uint32_t length, bool adopt = false);
    static ScriptValue fromString(const char* text);
    // Adds a plain reference unless adopt (the caller's plain reference passes to the value).
    static ScriptValue fromObject(ScriptObject* object, bool adopt = false);
    // Copies the pointers and adds a plain reference to each non-null entry unless adopt, which
    // takes over a malloc'd array whose entries already carry their references.
    static ScriptValue fromObjectArray(ScriptObject* const* objects, uint32_t count, bool adopt = false);
    // An owned buffer: the bytes are copied unless adopt (a malloc'd block). The length becomes the
    // element count, byteSize / element size.
    static ScriptValue fromBuffer(uint32_t kind, const void* bytes, size_t byteSize, bool adopt = false);
    // A borrowed buffer: the bytes belong to someone else and must outlive every use of the value
    // and of any script array made from it.
    static ScriptValue fromBorrowedBuffer(uint32_t kind, void* bytes, uint32_t elementCount);
    static ScriptValue fromPredefinedName(int index);
    // Not protected: valid only during the call that produced it.
    static ScriptValue fromRaw(JSValueRef value);

    uint32_t kind() const { return type_ & 0xFF; }
    uint32_t typeWord() const { return type_; }
    uint32_t length() const { return length_; }
    bool isUndefined() const { return kind() == kValueUndefined; }

    double number() const { return kind() == kValueNumber ? payload_.number : 0; }
    bool boolean() const { return kind() == kValueBoolean && payload_.boolean; }
    const char* text() const { return kind() == kValueString ? payload_.text : nullptr; }
    ScriptObject* object() const { return kind() == kValueObject ? payload_.object : nullptr; }
    ScriptObject* const* objects() const { return kind() == kValueObjectArray ? payload_.objects : nullptr; }
    void* bytes() const { return isBufferKind(kind()) ? payload_.bytes : nullptr; }
    int nameIndex() const { return kind() == kValuePredefinedName ? static_cast<int>(payload_.index) : -1; }
    JSValueRef raw() const { return type_ == kValueRaw ? payload_.raw : nullptr; }

    // A number's value, a string through strtod, 0 otherwise.
    double toDouble() const;
    // "undefined", "%lf" for numbers, "true"/"false", the text, "null" or "[Object]"; "" otherwise.
    std::string toString() const;
    bool isTrue() const;
    // length x element size for typed buffers, 0 otherwise.
    size_t byteLength() const;

private:
    void destroy();

    union Payload {
        double number;
        bool boolean;
        char* text;
        ScriptObject* object;
        ScriptObject** objects;
        void* bytes;
        int64_t index;
        JSValueRef raw;
        uint64_t bits;
    };
    Payload payload_{.bits = 0};
    uint32_t length_ = 0;
    uint32_t type_ = kValueUndefined;
};

static_assert(sizeof(ScriptValue) == 16, "ScriptValue stays two words");

}  // namespace larch
