// The WebGL script classes on larch_native: the object classes, the extension classes and
// WebGLRenderingContext, and the step that installs their registration in the script engine.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>

namespace larch {

namespace webglbinding {

// Functions of the WebGLRenderingContext class table.
inline constexpr size_t kWebGLContextFunctionCount = 145;
// Functions of the GLBatch class table.
inline constexpr size_t kGLBatchFunctionCount = 24;

// Each makes its class definitions once per process (and gives the native types their script
// class), then stores the constructors on target.
void registerWebGLObjectClasses(JSContextRef ctx, JSObjectRef target);
void registerWebGLExtensionClasses(JSContextRef ctx, JSObjectRef target);
void registerWebGLContextClass(JSContextRef ctx, JSObjectRef target);
// BatchObject, then GLBatch (the one class scripts construct).
void registerGLBatchClasses(JSContextRef ctx, JSObjectRef target);

}  // namespace webglbinding

namespace jsc {

// WebGLObject, WebGLBuffer, WebGLFramebuffer, WebGLProgram, WebGLRenderbuffer, WebGLShader,
// WebGLTexture, WebGLExtension, WebGLCompressedTextureETC1, WebGLCompressedTexturePVRTC,
// OES_texture_float, OES_standard_derivatives, WebGLRenderingContext, BatchObject and GLBatch, in
// that order.
void registerWebGLClasses(JSContextRef ctx, JSObjectRef target);

}  // namespace jsc

// Installs jsc::registerWebGLClasses as the WebGL step of the engine's registrations. Main thread,
// once before an engine starts (the player's initialisation).
void installWebGLBindings();

}  // namespace larch
