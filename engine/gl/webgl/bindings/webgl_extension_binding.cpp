// The script classes of the extension objects: WebGLExtension with getExtensionName, and below it
// one class per extension. Scripts may not construct them.
#include "engine/core/script/jsc_collections.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/gl/webgl/bindings/webgl_bindings.h"
#include "engine/gl/webgl/webgl_extensions.h"

namespace larch::webglbinding {
namespace {

// Each class is made once and kept, the parent here and the others in Extension::scriptClass,
// while registration runs again for each context and target passed in. The parent has to be made
// first, because the subclasses take it at creation and reach getExtensionName through it. That
// one function serves them all by asking the native object it is called on.
JSClassRef gWebGLExtensionClass = nullptr;

// The extension's WebGL name, or null when it has none.
JSValueRef webglExtensionName(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t, const JSValueRef[],
                              JSValueRef*) {
    auto* extension = jsc::nativeObjectOf<WebGLExtensionObject>(ctx, thisObject);
    // A receiver with no native extension object gives undefined, which keeps it apart from the
    // null of a nameless extension.
    if (!extension) return JSValueMakeUndefined(ctx);
    const char* name = extension->extensionName();
    return name ? jsc::makeScriptString(ctx, name) : JSValueMakeNull(ctx);
}

constexpr JSStaticFunction kWebGLExtensionFunctions[] = {
    {"getExtensionName", webglExtensionName, 0},
    {nullptr, nullptr, 0},
};

template <class Extension>
void registerWebGLExtensionOf(JSContextRef ctx, JSObjectRef target) {
    const char* name = webglExtensionClassName(Extension::kId);
    // A later call finds the class set and only registers it; made before the parent, it would
    // keep a null parent.
    if (!Extension::scriptClass) Extension::scriptClass = jsc::makeClass({.name = name, .parent = gWebGLExtensionClass});
    jsc::registerClass(ctx, target, Extension::scriptClass, name, nullptr);
}

}  // namespace

void registerWebGLExtensionClasses(JSContextRef ctx, JSObjectRef target) {
    if (!gWebGLExtensionClass)
        gWebGLExtensionClass = jsc::makeClass({.name = "WebGLExtension", .functions = kWebGLExtensionFunctions});
    jsc::registerClass(ctx, target, gWebGLExtensionClass, "WebGLExtension", nullptr);
    registerWebGLExtensionOf<WebGLCompressedTextureETC1>(ctx, target);
    registerWebGLExtensionOf<WebGLCompressedTexturePVRTC>(ctx, target);
    registerWebGLExtensionOf<OES_texture_float>(ctx, target);
    registerWebGLExtensionOf<OES_standard_derivatives>(ctx, target);
}

}  // namespace larch::webglbinding
