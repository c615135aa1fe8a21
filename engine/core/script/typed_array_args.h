// Argument holders that give binding callbacks direct access to the bytes of typed arrays, and a
// temporary buffer for plain script arrays. They live on the callback's stack and are used within
// the callback only.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace larch {

// Element kinds the holders report.
enum ArrayElementKind : int {
    kElementNone = 0,
    kElementUint8 = 1,
    kElementInt8 = 2,
    kElementUint16 = 3,
    kElementInt16 = 4,
    kElementUint32 = 5,
    kElementInt32 = 6,
    kElementFloat32 = 7,
    kElementFloat64 = 8,
    kElementBytes = 9,  // ArrayBuffer
};

// The element kind of a typed-array type; kElementNone for anything else.
int elementKindOfTypedArray(JSTypedArrayType type);

// Any typed array or ArrayBuffer: its bytes in place (plus the array's byte offset). Anything else:
// no bytes, length 0, kind 0.
class TypedArrayArg {
public:
    TypedArrayArg(JSContextRef ctx, JSValueRef value);
    TypedArrayArg(const TypedArrayArg&) = delete;
    TypedArrayArg& operator=(const TypedArrayArg&) = delete;

    void* bytes() const { return bytes_; }
    size_t byteLength() const { return byteLength_; }
    // The bytes as one span; empty when there are none.
    std::span<uint8_t> span() const { return {static_cast<uint8_t*>(bytes_), bytes_ ? byteLength_ : 0}; }
    int elementKind() const { return elementKind_; }
    bool owned() const { return owned_ != nullptr; }

protected:
    TypedArrayArg() = default;
    void adoptBuffer(std::unique_ptr<uint8_t[]> buffer, size_t byteLength, int elementKind);
    template <typename Element, typename Convert>
    void fillFrom(JSContextRef ctx, JSValueRef value, JSTypedArrayType wanted, int elementKind, Convert convert);

    void* bytes_ = nullptr;
    size_t byteLength_ = 0;
    int elementKind_ = kElementNone;
    std::unique_ptr<uint8_t[]> owned_;
};

// An argument that receives bytes (pixel read-back). A typed array or ArrayBuffer is written in
// place; a plain array gets a zeroed buffer of its length that is written back, one number per
// byte, when the holder ends, once the buffer was handed out for writing. Writers take the bytes
// through bytesFor() or writable() only, so a short array is never overrun and a refused one is
// left as it was.
class OutByteArrayArg : public TypedArrayArg {
public:
    OutByteArrayArg(JSContextRef ctx, JSValueRef value);
    ~OutByteArrayArg();

    // The bytes when the array holds at least `needed` bytes; otherwise null and a WARNING line.
    uint8_t* bytesFor(size_t needed);
    // All the bytes, for a writer that checks the length itself.
    std::span<uint8_t> writable();
    // The writer refused the array: a plain array keeps its elements (nothing is written back).
    void discard() { plainArray_ = nullptr; }

private:
    JSContextRef ctx_ = nullptr;
    JSObjectRef plainArray_ = nullptr;
    bool handedOut_ = false;
};

// An Int32Array's bytes, or the elements of a plain or other typed array converted to 32-bit
// integers (ToInt32, NaN 0).
class Int32ArrayArg : public TypedArrayArg {
public:
    Int32ArrayArg(JSContextRef ctx, JSValueRef value);
    const int32_t* data() const { return static_cast<const int32_t*>(bytes_); }
    size_t count() const { return byteLength_ / 4; }
};

// A Float32Array's bytes, or the elements of a plain or other typed array converted to floats
// (NaN 0).
class Float32ArrayArg : public TypedArrayArg {
public:
    Float32ArrayArg(JSContextRef ctx, JSValueRef value);
    const float* data() const { return static_cast<const float*>(bytes_); }
    size_t count() const { return byteLength_ / 4; }
};

}  // namespace larch
