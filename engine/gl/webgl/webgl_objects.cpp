// WebGL object records: creation through a context, a program's shader slots, and destruction
// (which deletes a GL name that is still live).
#include "engine/gl/webgl/webgl_objects.h"

#include "engine/core/native_context.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/webgl/webgl_context.h"
#include "platform/gles/gles.h"

namespace larch {

const ScriptTypeTag WebGLBuffer::kTypeTag{"WebGLBuffer", &ScriptObject::kTypeTag};
const ScriptTypeTag WebGLFramebuffer::kTypeTag{"WebGLFramebuffer", &ScriptObject::kTypeTag};
const ScriptTypeTag WebGLRenderbuffer::kTypeTag{"WebGLRenderbuffer", &ScriptObject::kTypeTag};
const ScriptTypeTag WebGLShader::kTypeTag{"WebGLShader", &ScriptObject::kTypeTag};
const ScriptTypeTag WebGLProgram::kTypeTag{"WebGLProgram", &ScriptObject::kTypeTag};
const ScriptTypeTag WebGLTexture::kTypeTag{"WebGLTexture", &ScriptObject::kTypeTag};

ImageCache* webglImageCache() {
    NativeContext* context = NativeContext::current();
    return context ? context->imageCache.get() : nullptr;
}

// Origin

bool WebGLObjectOrigin::madeBy(const WebGLRenderingContextBase& context) const {
    return origin_.lock() == context.identity();
}

void WebGLObjectOrigin::setOrigin(const WebGLRenderingContextBase& context) { origin_ = context.identity(); }

// Buffers

NativeRef<WebGLBuffer> WebGLBuffer::create(WebGLRenderingContextBase& context) {
    context.makeContextCurrent();
    NativeRef<WebGLBuffer> buffer = NativeRef<WebGLBuffer>::adopt(new WebGLBuffer());
    buffer->setOrigin(context);
    buffer->name = GLState::genBuffer();
    return buffer;
}

WebGLBuffer::~WebGLBuffer() {
    if (name != 0) GLState::deleteBuffer(name);
    name = 0;
}

void WebGLBuffer::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

// Framebuffers

NativeRef<WebGLFramebuffer> WebGLFramebuffer::create(WebGLRenderingContextBase& context) {
    const bool current = context.makeContextCurrent();
    NativeRef<WebGLFramebuffer> framebuffer = NativeRef<WebGLFramebuffer>::adopt(new WebGLFramebuffer());
    framebuffer->setOrigin(context);
    if (!current) return framebuffer;
    framebuffer->name = GLState::genFramebuffer();
    framebuffer->glContext_ = context.glContext;
    framebuffer->creator_ = &context;
    context.rememberFramebuffer(framebuffer.get());
    return framebuffer;
}

WebGLFramebuffer::~WebGLFramebuffer() {
    deleteName();
    if (creator_) creator_->forgetFramebuffer(this);
}

void WebGLFramebuffer::deleteName() {
    const GLuint old = name;
    name = 0;
    if (old == 0 || !glContext_) return;
    if (GLContext::current() == glContext_) {
        glDeleteFramebuffers(1, &old);
        return;
    }
    if (!glContext_->eglContext()) return;
    platform::GLCurrentScope scope(*glContext_->eglContext());
    if (scope.ok()) glDeleteFramebuffers(1, &old);
}

void WebGLFramebuffer::forgetGLContext(bool deleteNow) {
    if (deleteNow) {
        deleteName();
    } else {
        name = 0;
    }
    glContext_ = nullptr;
}

void WebGLFramebuffer::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

// Renderbuffers

NativeRef<WebGLRenderbuffer> WebGLRenderbuffer::create(WebGLRenderingContextBase& context) {
    context.makeContextCurrent();
    NativeRef<WebGLRenderbuffer> renderbuffer = NativeRef<WebGLRenderbuffer>::adopt(new WebGLRenderbuffer());
    renderbuffer->setOrigin(context);
    renderbuffer->name = GLState::genRenderbuffer();
    return renderbuffer;
}

WebGLRenderbuffer::~WebGLRenderbuffer() {
    if (name != 0) glDeleteRenderbuffers(1, &name);
    name = 0;
}

void WebGLRenderbuffer::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

// Shaders

NativeRef<WebGLShader> WebGLShader::create(WebGLRenderingContextBase& context, GLenum type) {
    context.makeContextCurrent();
    NativeRef<WebGLShader> shader = NativeRef<WebGLShader>::adopt(new WebGLShader());
    shader->setOrigin(context);
    shader->name = GLState::createShader(type);
    shader->shaderType = type;
    return shader;
}

WebGLShader::~WebGLShader() {
    if (name != 0) GLState::deleteShader(name);
    name = 0;
}

void WebGLShader::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

// Programs

NativeRef<WebGLProgram> WebGLProgram::create(WebGLRenderingContextBase& context) {
    context.makeContextCurrent();
    NativeRef<WebGLProgram> program = NativeRef<WebGLProgram>::adopt(new WebGLProgram());
    program->setOrigin(context);
    program->name = GLState::createProgram();
    return program;
}

WebGLProgram::~WebGLProgram() {
    if (name != 0) GLState::deleteProgram(name);
    name = 0;
}

void WebGLProgram::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

bool WebGLProgram::attachShader(WebGLProgram* program, WebGLShader* shader) {
    if (!program || !shader || shader->name == 0) return false;
    WebGLRef<WebGLShader>* slot = nullptr;
    if (shader->shaderType == GL_FRAGMENT_SHADER) slot = &program->fragmentShader_;
    if (shader->shaderType == GL_VERTEX_SHADER) slot = &program->vertexShader_;
    if (!slot || *slot) return false;
    slot->reset(shader);
    return true;
}

bool WebGLProgram::detachShader(WebGLProgram* program, WebGLShader* shader) {
    if (!program || !shader || shader->name == 0) return false;
    WebGLRef<WebGLShader>* slot = nullptr;
    if (shader->shaderType == GL_FRAGMENT_SHADER) slot = &program->fragmentShader_;
    if (shader->shaderType == GL_VERTEX_SHADER) slot = &program->vertexShader_;
    if (!slot || slot->get() != shader) return false;
    slot->reset();
    return true;
}

// Textures

NativeRef<WebGLTexture> WebGLTexture::create(WebGLRenderingContextBase& context) {
    context.makeContextCurrent();
    NativeRef<WebGLTexture> texture = NativeRef<WebGLTexture>::adopt(new WebGLTexture());
    texture->setOrigin(context);
    texture->name = GLState::genTexture();
    if (ImageCache* cache = webglImageCache()) cache->registerTexture(texture.get());
    return texture;
}

WebGLTexture::WebGLTexture(GLuint existingName) : ScriptObject(kTypeTag) { name = existingName; }

WebGLTexture::~WebGLTexture() {
    if (name != 0) GLState::deleteTexture(name);
    name = 0;
    // Also for a name that was never made or already deleted: the registry must not keep a
    // pointer to a freed record.
    if (ImageCache* cache = webglImageCache()) cache->unregisterTexture(this);
}

void WebGLTexture::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

}  // namespace larch
