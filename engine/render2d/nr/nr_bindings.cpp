// The native renderer's script tables: each nr function a row forwarding to NativeRender through
// the argument layer, and the four classes with their nativeId and setFilterData.
#include "engine/render2d/nr/nr_bindings.h"

#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_args.h"
#include "engine/core/script/script_binding.h"
#include "engine/core/script/script_registrations.h"
#include "engine/core/script/typed_array_args.h"
#include "engine/render2d/nr/native_render.h"
#include "engine/render2d/nr/nr_objects.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace larch {
namespace {

// The update stream: an ArrayBuffer or any typed array read as 32-bit words, in place when aligned.
struct UpdateWords {
    // Views either the script's own buffer or `copy` below, so it is valid only while the Arg that
    // filled it is alive. Copying this struct after the misaligned path would leave the view on
    // the source's vector.
    std::span<const int32_t> words;
    // Stays empty unless the bytes were misaligned; then it holds the storage `words` points to.
    std::vector<int32_t> copy;
};

// Where nrGetPixels writes: a typed array or ArrayBuffer in place, a plain array through a buffer
// written back.
struct PixelsOut {
    // Borrowed from the Arg that made it, so it must not be kept past the call.
    OutByteArrayArg* array = nullptr;
};

}  // namespace

namespace jsc {

// Hands the function the whole output argument instead of a plain span, because nrGetPixels has to
// choose between discarding a copy and writing through it.
template <>
class Arg<PixelsOut> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : array_(ctx, value) {}
    PixelsOut get() const { return {&array_}; }

private:
    // Mutable because get() is const, yet the pointer it returns is used to write and discard.
    mutable OutByteArrayArg array_;
};

template <>
class Arg<UpdateWords> {
public:
    // The stream's bytes are held by `bytes_`, declared before `words_`, so they are ready when
    // the view over them is built here.
    Arg(JSContextRef ctx, JSValueRef value) : bytes_(ctx, value) {
        const std::span<const uint8_t> bytes = bytes_.span();
        // Rounds down: a 10-byte stream gives 2 words and its last 2 bytes are ignored.
        const size_t count = bytes.size() / 4;
        // A typed array of bytes may start at any offset, so the address is tested rather than
        // assumed. A null pointer with no bytes counts as aligned and gives an empty view.
        if (reinterpret_cast<uintptr_t>(bytes.data()) % alignof(int32_t) == 0) {
            words_.words = {reinterpret_cast<const int32_t*>(bytes.data()), count};
        } else {
            // Reading int32_t through a misaligned pointer is undefined behaviour, so the bytes
            // are copied to storage that has the right alignment.
            words_.copy.resize(count);
            // With under four bytes the vector is empty and its data() may be null, which memcpy
            // must not be given even for a length of zero.
            if (count > 0) std::memcpy(words_.copy.data(), bytes.data(), count * 4);
            // Taken after the resize, since resizing can move the vector's storage.
            words_.words = words_.copy;
        }
    }
    const UpdateWords& get() const { return words_; }

private:
    TypedArrayArg bytes_;
    UpdateWords words_;
};

}  // namespace jsc

namespace {

using jsc::Forward;
using Bytes = std::span<const uint8_t>;

NativeRender& render() { return NativeRender::instance(); }

void nrInit() { render().init(); }
// Accepted so that scripts can call it; the mode is ignored.
void nrSetRenderMode(int32_t) {}
void nrResize(float width, float height) { render().resize(width, height); }
void nrUpdate(const UpdateWords& stream) { render().update(stream.words); }
void nrUpdateCallbackList(float elapsedMs) { render().updateCallbackList(elapsedMs); }
void nrRender() { render().customRender(); }
// The two trailing floats are taken from the script and dropped; only the offset pair reaches the
// renderer, and only when `useOffset` is set.
void nrRenderDisplayObject(int32_t id, float scale, bool useOffset, float offsetX, float offsetY, float, float) {
    render().renderDisplayObject(id, scale, useOffset, offsetX, offsetY);
}
// The final flag has no effect on what is drawn.
void nrRenderDisplayObject2(int32_t id, float x, float y, bool) { render().renderDisplayObject2(id, x, y); }
void nrSendTextFieldData(int32_t id, std::string_view text) { render().sendTextFieldData(id, text); }
std::string nrLocalToGlobal(int32_t id, float x, float y) { return render().localToGlobal(id, x, y); }
std::string nrGlobalToLocal(int32_t id, float x, float y) { return render().globalToLocal(id, x, y); }
void nrGetPixels(int32_t x, int32_t y, int32_t width, int32_t height, PixelsOut out) {
    OutByteArrayArg& array = *out.array;
    // The renderer checks a typed array's room itself; a plain array's copy is handed out (and
    // written back) only when the whole box fits, so a short one keeps its elements.
    if (array.owned()) {
        // Widened before multiplying: 65536 by 65536 pixels need 2^34 bytes, which would wrap to 0
        // in 32 bits and pass the room test. Even the largest int32_t sides times 4 still fit in
        // 64 bits. A zero or negative side gives 0, so it never turns into a huge unsigned number.
        const uint64_t needed = width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) * 4 : 0;
        // For example, a 10 by 10 box needs 400 bytes, so a plain array of 399 elements takes this
        // path and is left as it was.
        if (needed == 0 || needed > array.byteLength()) {
            // Dropped before the call, so nothing is written back to the script's array. The call
            // is still made with an empty span, which keeps the warning given before nrInit.
            array.discard();
            render().getPixels(x, y, width, height, {});
            return;
        }
    }
    // Reached by arrays used in place, whatever their size, and by plain arrays with room for the
    // whole box.
    render().getPixels(x, y, width, height, array.writable());
}
void nrActiveBuffer(int32_t id, int32_t width, int32_t height) { render().activeBuffer(id, width, height); }
int32_t nrAddCustomImageData(Bytes data, int32_t width, int32_t height, int32_t level, int32_t format) {
    return render().addCustomImageData(data, width, height, level, format);
}
void nrSetCustomFont(const std::string& name, const std::string& path) { render().setCustomFont(name, path); }
float nrGetTextFieldWidth(int32_t id) { return render().getTextFieldWidth(id); }
float nrGetTextFieldHeight(int32_t id) { return render().getTextFieldHeight(id); }
float nrGetTextWidth(int32_t id) { return render().getTextWidth(id); }
float nrGetTextHeight(int32_t id) { return render().getTextHeight(id); }

// The strings are the names scripts see. The array's own size bounds it, so unlike the
// JavaScriptCore tables below it has no closing null row.
const jsc::FunctionRow kNrFunctions[] = {
    {"nrInit", Forward<&nrInit>::call},
    {"nrSetRenderMode", Forward<&nrSetRenderMode>::call},
    {"nrResize", Forward<&nrResize>::call},
    {"nrUpdate", Forward<&nrUpdate>::call},
    {"nrUpdateCallbackList", Forward<&nrUpdateCallbackList>::call},
    {"nrRender", Forward<&nrRender>::call},
    {"nrRenderDisplayObject", Forward<&nrRenderDisplayObject>::call},
    {"nrRenderDisplayObject2", Forward<&nrRenderDisplayObject2>::call},
    {"nrSendTextFieldData", Forward<&nrSendTextFieldData>::call},
    {"nrLocalToGlobal", Forward<&nrLocalToGlobal>::call},
    {"nrGlobalToLocal", Forward<&nrGlobalToLocal>::call},
    {"nrGetPixels", Forward<&nrGetPixels>::call},
    {"nrActiveBuffer", Forward<&nrActiveBuffer>::call},
    {"nrAddCustomImageData", Forward<&nrAddCustomImageData>::call},
    {"nrSetCustomFont", Forward<&nrSetCustomFont>::call},
    {"nrGetTextFieldWidth", Forward<&nrGetTextFieldWidth>::call},
    {"nrGetTextFieldHeight", Forward<&nrGetTextFieldHeight>::call},
    {"nrGetTextWidth", Forward<&nrGetTextWidth>::call},
    {"nrGetTextHeight", Forward<&nrGetTextHeight>::call},
};

// Scripts can neither assign nor delete a property with these attributes, which is why the
// nativeId row needs no setter.
constexpr JSPropertyAttributes kReadOnly = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;

// Asks the object on every read, so a script sees -1 as soon as the native object is gone, not the
// id it had at construction. An object of another type reads as undefined.
template <class T>
JSValueRef nativeIdOf(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef*) {
    T* self = jsc::thisObjectAs<T>(ctx, object);
    if (!self) return jsc::ScriptNumbers::undefined(ctx);
    return jsc::toResult(ctx, self->nativeId());
}

// One table per class, because the getter must know which type to cast to. JavaScriptCore finds
// the end by the null name, so that row has to stay last.
template <class T>
const JSStaticValue kNativeIdValues[] = {
    {"nativeId", nativeIdOf<T>, nullptr, kReadOnly},
    {nullptr, nullptr, nullptr, 0},
};

// setFilterData(vertex, fragment, names): a missing argument is an empty text.
JSValueRef setFilterData(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                         JSValueRef*) {
    // The function can be called with any `this`; one that is not a NativeFilter is ignored before
    // its arguments are converted.
    NativeFilter* filter = jsc::thisObjectAs<NativeFilter>(ctx, thisObject);
    if (!filter) return jsc::ScriptNumbers::undefined(ctx);
    const auto text = [&](size_t index) { return index < argc ? jsc::argToString(ctx, argv[index]) : std::string(); };
    // Converted in separate statements to fix the order vertex, fragment, names; C++ leaves the
    // evaluation order of call arguments open.
    const std::string vertex = text(0);
    const std::string fragment = text(1);
    const std::string names = text(2);
    filter->setFilterData(vertex, fragment, names);
    return jsc::ScriptNumbers::undefined(ctx);
}

const JSStaticFunction kNativeFilterFunctions[] = {
    {"setFilterData", setFilterData, kJSPropertyAttributeDontDelete},
    {nullptr, nullptr, 0},
};

// new NrNode(kind): the kind converted to an integer, a missing one 0.
JSObjectRef constructNrNode(JSContextRef ctx, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*) {
    jsc::ArgList<int32_t> args(ctx, argc, argv);
    // The script object is made even when no node could be created for the kind; its nativeId is
    // then -1.
    return jsc::wrapNewObject(ctx, NrNode::scriptClass, makeScriptObject<NrNode>(args.get<0>()));
}

// For the classes whose constructors take nothing; arguments a script passes are ignored.
template <class T>
JSObjectRef constructPlain(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    return jsc::wrapNewObject(ctx, T::scriptClass, makeScriptObject<T>());
}

template <class T>
void registerOne(JSContextRef ctx, JSObjectRef target, const char* name, JSObjectCallAsConstructorCallback construct,
                 const JSStaticFunction* functions = nullptr) {
    // The class is made once per T and shared by later contexts, so `name` and `functions` count
    // only on the first call. Registration on `target` below happens every time.
    if (!T::scriptClass)
        T::scriptClass = jsc::makeClass({.name = name, .values = kNativeIdValues<T>, .functions = functions});
    jsc::registerClass(ctx, target, T::scriptClass, name, construct);
}

}  // namespace

namespace jsc {

void registerNativeRenderClasses(JSContextRef ctx, JSObjectRef target) {
    ScriptNumbers::detect(ctx);
    registerOne<NrNode>(ctx, target, "NrNode", constructNrNode);
    registerOne<NativeBitmapData>(ctx, target, "NativeBitmapData", constructPlain<NativeBitmapData>);
    registerOne<NativeFilter>(ctx, target, "NativeFilter", constructPlain<NativeFilter>, kNativeFilterFunctions);
    registerOne<NativeRenderBuffer>(ctx, target, "NativeRenderBuffer", constructPlain<NativeRenderBuffer>);
    addObjectFunctions(ctx, target, kNrFunctions);
}

}  // namespace jsc

// Only stores the function pointer; no class exists until the engine runs this step with a
// context.
void installNativeRenderBindings() {
    jsc::scriptRegistrations().nativeRendererClasses = &jsc::registerNativeRenderClasses;
}

}  // namespace larch
