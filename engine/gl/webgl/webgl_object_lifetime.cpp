// The WebGL 1 objects' creation and deletion: a deleted object lets go of its GL name and of every
// binding the context keeps of it.
#include "engine/gl/gl_state.h"
#include "engine/gl/webgl/webgl_context.h"

namespace larch {

// Each create function hands the work to the record's own create, which gives an empty reference
// when the context is lost. The delete functions share one path: make the context current, ignore
// null, refuse an object of another context, delete the GL name, then clear what the record and
// the context still keep of it. Context bindings are compared by record rather than by name,
// because the name may already be 0. Programs and shaders can outlive their deletion in GL, so
// their markDeleted decides what stays.
NativeRef<WebGLBuffer> WebGLRenderingContextBase::createBuffer() { return WebGLBuffer::create(*this); }
NativeRef<WebGLFramebuffer> WebGLRenderingContextBase::createFramebuffer() { return WebGLFramebuffer::create(*this); }
NativeRef<WebGLProgram> WebGLRenderingContextBase::createProgram() { return WebGLProgram::create(*this); }
NativeRef<WebGLRenderbuffer> WebGLRenderingContextBase::createRenderbuffer() {
    return WebGLRenderbuffer::create(*this);
}
NativeRef<WebGLShader> WebGLRenderingContextBase::createShader(GLenum type) {
    if (type != GL_VERTEX_SHADER && type != GL_FRAGMENT_SHADER) {
        recordError(GL_INVALID_ENUM);
        return {};
    }
    return WebGLShader::create(*this, type);
}
NativeRef<WebGLTexture> WebGLRenderingContextBase::createTexture() { return WebGLTexture::create(*this); }

bool WebGLRenderingContextBase::refuseForeign(const WebGLObjectOrigin* object) {
    if (!object || object->madeBy(*this)) return false;
    recordError(GL_INVALID_OPERATION);
    return true;
}

// Null passes, since binding null means unbinding. A record of this context whose name is 0 is
// refused: after deleteTexture, for instance, a script can still hold the record, and binding GL
// name 0 would quietly unbind instead of reporting an error.
bool WebGLRenderingContextBase::refuseUnbindable(const WebGLObjectOrigin* object, GLuint name) {
    if (refuseForeign(object)) return true;
    if (!object || name != 0) return false;
    recordError(GL_INVALID_OPERATION);
    return true;
}

void WebGLRenderingContextBase::deleteBuffer(WebGLBuffer* buffer) {
    if (!makeContextCurrent() || !buffer || refuseForeign(buffer)) return;
    GLState::deleteBuffer(buffer->name);
    buffer->name = 0;
    buffer->byteLength = 0;
    buffer->indices.clear();
    buffer->storage.clear();
    if (boundArrayBuffer.get() == buffer) boundArrayBuffer.reset();
    if (boundElementArrayBuffer.get() == buffer) boundElementArrayBuffer.reset();
    // GL has turned the attribute arrays reading this buffer into client-memory pointers: with
    // no buffer left they stop every draw.
    for (WebGLLinkedRef<WebGLBuffer>& attribBuffer : attribBuffers_)
        if (attribBuffer.get() == buffer) attribBuffer.reset();
}

void WebGLRenderingContextBase::deleteFramebuffer(WebGLFramebuffer* framebuffer) {
    if (!makeContextCurrent() || !framebuffer || refuseForeign(framebuffer)) return;
    framebuffer->deleteName();
    if (boundFramebuffer.get() == framebuffer) bindFramebuffer(GL_FRAMEBUFFER, nullptr);
}

void WebGLRenderingContextBase::deleteProgram(WebGLProgram* program) {
    if (!makeContextCurrent() || !program || refuseForeign(program)) return;
    GLState::deleteProgram(program->name);
    // The program in use stays in use, as GL keeps it, until another is used.
    program->markDeleted(currentProgram.get() == program);
}

void WebGLRenderingContextBase::deleteRenderbuffer(WebGLRenderbuffer* renderbuffer) {
    if (!makeContextCurrent() || !renderbuffer || refuseForeign(renderbuffer)) return;
    GLState::deleteRenderbuffer(renderbuffer->name);
    renderbuffer->name = 0;
    if (boundRenderbuffer.get() == renderbuffer) boundRenderbuffer.reset();
    // GL takes it out of the framebuffer bound now, and only that one.
    if (boundFramebuffer) boundFramebuffer->detach(renderbuffer);
    // The detach above covers one framebuffer. If the renderbuffer is attached to a second one as
    // well, the count has gone from 2 to 1 by now, and nameDeleted leaves the storage counted
    // until that framebuffer releases it.
    renderbuffer->nameDeleted();
}

void WebGLRenderingContextBase::deleteShader(WebGLShader* shader) {
    if (!makeContextCurrent() || !shader || refuseForeign(shader)) return;
    GLState::deleteShader(shader->name);
    shader->markDeleted();
}

void WebGLRenderingContextBase::deleteTexture(WebGLTexture* texture) {
    if (!makeContextCurrent() || !texture || refuseForeign(texture)) return;
    const GLuint old = texture->name;
    texture->name = 0;
    GLState::deleteTexture(old);
    GLState& state = shadow();
    // The shadow's unit slots tell which hidden links to cut, so this loop runs before
    // forgetTexture. One texture can sit in several units, so the search does not stop at the
    // first match.
    for (size_t unit = 0; unit < state.unitTextures.size(); ++unit) {
        for (size_t slot = 0; slot < GLState::kUnitSlotCount; ++slot)
            if (state.unitTextures[unit][slot].get() == texture)
                webglLinkWrapper(*this, webglUnitLinkName(unit, slot), nullptr);
    }
    state.forgetTexture(texture);
    if (boundFramebuffer) boundFramebuffer->detach(texture);
    texture->nameDeleted();
    if (ImageCache* cache = webglImageCache()) cache->unregisterTexture(texture);
}

}  // namespace larch
