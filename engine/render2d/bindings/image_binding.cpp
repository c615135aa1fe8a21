// The script class Image: loading, disposing and the read-only picture facts; scripts construct it.
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_args.h"
#include "engine/core/script/script_binding.h"
#include "engine/gl/image.h"
#include "engine/render2d/bindings/canvas2d_bindings.h"

namespace larch::canvas2dbinding {
namespace {

using jsc::Forward;
using jsc::ScriptNumbers;

// Made by the first registerImageClass and reused by later ones. imageConstruct reads it, which
// works because it is set before the constructor is registered.
JSClassRef gImageClass = nullptr;

// Makes one callback for each getter, with R equal to the getter's return type. The getter runs on
// every read and nothing is cached, so a script sees the image's present state. A `this` that is
// no Image reads as undefined.
template <class R, R (Image::*Getter)() const>
JSValueRef imageProperty(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef*) {
    Image* image = jsc::thisObjectAs<Image>(ctx, object);
    if (!image) return ScriptNumbers::undefined(ctx);
    return jsc::toResult(ctx, (image->*Getter)());
}

constexpr JSStaticFunction kImageFunctions[] = {
    {"loadByBase64", Forward<&Image::loadByBase64>::call, 0},
    {"loadByPath", Forward<&Image::loadByPath>::call, 0},
    {"dispose", Forward<&Image::dispose>::call, 0},
    {nullptr, nullptr, 0},
};

// The setter is null and the attribute read-only, so a script's assignment does not reach the
// image.
constexpr JSStaticValue kImageProperties[] = {
    {"width", imageProperty<int, &Image::width>, nullptr, kJSPropertyAttributeReadOnly},
    {"height", imageProperty<int, &Image::height>, nullptr, kJSPropertyAttributeReadOnly},
    {"isCompressed", imageProperty<bool, &Image::isCompressed>, nullptr, kJSPropertyAttributeReadOnly},
    {"imageId", imageProperty<uint32_t, &Image::imageId>, nullptr, kJSPropertyAttributeReadOnly},
    {nullptr, nullptr, nullptr, 0},
};

// new Image(): the wrapper alone keeps the image alive.
JSObjectRef imageConstruct(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    // Arguments to the constructor are ignored; the size comes from the image's own getters.
    return jsc::wrapNewObject(ctx, gImageClass, makeScriptObject<Image>());
}

}  // namespace

void registerImageClass(JSContextRef ctx, JSObjectRef target) {
    ScriptNumbers::detect(ctx);
    if (!gImageClass)
        gImageClass = jsc::makeClass({.name = "Image", .values = kImageProperties, .functions = kImageFunctions});
    jsc::registerClass(ctx, target, gImageClass, "Image", imageConstruct);
}

}  // namespace larch::canvas2dbinding
