// The script classes of the WebGL object records: WebGLObject, which has no native type of its
// own, and below it one class per record type, then WebGLUniformLocation. None has functions;
// scripts may not construct them.
#include "engine/core/script/jsc_helpers.h"
#include "engine/gl/webgl/bindings/webgl_bindings.h"
#include "engine/gl/webgl/webgl_objects.h"

namespace larch::webglbinding {
namespace {

JSClassRef gWebGLObjectClass = nullptr;

// Makes the record type's class once, below WebGLObject, and registers its constructor.
void registerWebGLRecordClass(JSContextRef ctx, JSObjectRef target, JSClassRef& cls, const char* name) {
    if (!cls) cls = jsc::makeClass({.name = name, .parent = gWebGLObjectClass});
    jsc::registerClass(ctx, target, cls, name, nullptr);
}

}  // namespace

void registerWebGLObjectClasses(JSContextRef ctx, JSObjectRef target) {
    if (!gWebGLObjectClass) gWebGLObjectClass = jsc::makeClass({.name = "WebGLObject"});
    jsc::registerClass(ctx, target, gWebGLObjectClass, "WebGLObject", nullptr);
    registerWebGLRecordClass(ctx, target, WebGLBuffer::scriptClass, "WebGLBuffer");
    registerWebGLRecordClass(ctx, target, WebGLFramebuffer::scriptClass, "WebGLFramebuffer");
    registerWebGLRecordClass(ctx, target, WebGLProgram::scriptClass, "WebGLProgram");
    registerWebGLRecordClass(ctx, target, WebGLRenderbuffer::scriptClass, "WebGLRenderbuffer");
    registerWebGLRecordClass(ctx, target, WebGLShader::scriptClass, "WebGLShader");
    registerWebGLRecordClass(ctx, target, WebGLTexture::scriptClass, "WebGLTexture");
    // Not a WebGLObject, as in WebGL.
    if (!WebGLUniformLocation::scriptClass)
        WebGLUniformLocation::scriptClass = jsc::makeClass({.name = "WebGLUniformLocation"});
    jsc::registerClass(ctx, target, WebGLUniformLocation::scriptClass, "WebGLUniformLocation", nullptr);
}

}  // namespace larch::webglbinding
