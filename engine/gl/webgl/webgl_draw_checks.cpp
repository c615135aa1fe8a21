// Buffer uploads with the sizes (and element indices) they leave, the checks a draw passes against
// them before GL may read a vertex (GL itself reads past a buffer's end unchecked), and the
// textures a draw samples as WebGL 1 judges them.
#include "engine/gl/gl_state.h"
#include "engine/gl/webgl/webgl_context.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace larch {
namespace {

bool webglIsBufferTarget(GLenum target) { return target == GL_ARRAY_BUFFER || target == GL_ELEMENT_ARRAY_BUFFER; }

bool webglIsBufferUsage(GLenum usage) {
    return usage == GL_STREAM_DRAW || usage == GL_STATIC_DRAW || usage == GL_DYNAMIC_DRAW;
}

// Bytes of one component of a vertex attribute type WebGL 1 takes; 0 for any other type.
GLsizei webglAttribComponentBytes(GLenum type) {
    switch (type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE: return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT: return 2;
        case GL_FLOAT: return 4;
        default: return 0;
    }
}

// GL_NO_ERROR for a pointer WebGL 1 takes. The draw checks read the recorded pointer, so GL must
// never keep an older one than the record holds.
GLenum webglCheckAttribPointer(GLuint index, size_t attribCount, GLint size, GLenum type, GLsizei stride,
                               GLintptr offset) {
    if (index >= attribCount || size < 1 || size > 4 || stride < 0 || stride > 255 || offset < 0)
        return GL_INVALID_VALUE;
    const GLsizei component = webglAttribComponentBytes(type);
    if (component == 0) return GL_INVALID_ENUM;
    // As a browser: an offset past 32 bits is refused, not cut to its low bits.
    if (offset > std::numeric_limits<int32_t>::max()) return GL_INVALID_OPERATION;
    if (stride % component != 0 || offset % component != 0) return GL_INVALID_OPERATION;
    return GL_NO_ERROR;
}

}  // namespace

// Uploads

WebGLBuffer* WebGLRenderingContextBase::boundBuffer(GLenum target) const {
    const bool elements = target == GL_ELEMENT_ARRAY_BUFFER;
    WebGLBuffer* buffer = elements ? boundElementArrayBuffer.get() : boundArrayBuffer.get();
    const GLuint boundName = elements ? shadow().elementArrayBuffer : shadow().arrayBuffer;
    return buffer && buffer->name != 0 && buffer->name == boundName ? buffer : nullptr;
}

void WebGLRenderingContextBase::storeBufferData(GLenum target, int64_t size, const void* data, GLenum usage) {
    if (!makeContextCurrent()) return;
    if (!webglIsBufferTarget(target) || !webglIsBufferUsage(usage)) {
        recordError(GL_INVALID_ENUM);
        return;
    }
    if (size < 0) {
        recordError(GL_INVALID_VALUE);
        return;
    }
    WebGLBuffer* buffer = boundBuffer(target);
    if (!buffer) {
        recordError(GL_INVALID_OPERATION);
        return;
    }
    const bool elements = target == GL_ELEMENT_ARRAY_BUFFER;
    // GL's size query answers in 32 bits. What GL stores counts in the engine's budget, and an
    // element buffer's copy here as well.
    const size_t held = buffer->storage.bytes();
    if (size > INT32_MAX) {
        recordError(GL_OUT_OF_MEMORY);
        return;
    }
    if (!reserveBufferStorage(*buffer, target, static_cast<size_t>(size) * (elements ? 2 : 1))) return;
    if (elements && !buffer->indices.assign(static_cast<size_t>(size), data)) {
        buffer->storage.set(target, 0, held);
        recordError(GL_OUT_OF_MEMORY);
        return;
    }
    // Indices go to GL from the copy: without data GL's store would hold whatever it held, and the
    // draw checks would not know its largest index.
    if (elements) data = buffer->indices.bytes().data();
    glBufferData(target, static_cast<GLsizeiptr>(size), data, usage);
    // What GL really holds: a store it could not allocate is empty.
    GLint stored = 0;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &stored);
    buffer->byteLength = stored == size ? size : 0;
    if (buffer->byteLength != size) {
        buffer->indices.clear();
        buffer->storage.clear();
    }
    buffer->setNativeMemoryCost(buffer->storage.bytes());
}

void WebGLRenderingContextBase::bufferData(GLenum target, GLsizeiptr size, GLenum usage) {
    storeBufferData(target, size, nullptr, usage);
}

void WebGLRenderingContextBase::bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    storeBufferData(target, size, data, usage);
}

void WebGLRenderingContextBase::bufferData(GLenum target, std::span<const uint8_t> data, GLenum usage) {
    storeBufferData(target, static_cast<int64_t>(data.size()), data.data(), usage);
}

void WebGLRenderingContextBase::bufferData(GLenum target, const ScriptValue& data, GLenum usage) {
    if (data.kind() == kValueNumber) {
        // Truncated; NaN is 0, and a number past 64 bits is simply too large (not wrapped).
        const double number = std::isnan(data.number()) ? 0 : std::trunc(data.number());
        const int64_t size = number < 0 ? -1 : number >= 0x1p62 ? INT64_MAX : static_cast<int64_t>(number);
        storeBufferData(target, size, nullptr, usage);
    } else if (isBufferKind(data.kind())) {
        storeBufferData(target, static_cast<int64_t>(data.byteLength()), data.bytes(), usage);
    } else if (makeContextCurrent()) {
        // No data at all (null), as a browser refuses it: the buffer keeps what it held.
        recordError(GL_INVALID_VALUE);
    }
}

void WebGLRenderingContextBase::bufferSubData(GLenum target, GLintptr offset, std::span<const uint8_t> data) {
    if (!makeContextCurrent()) return;
    if (!webglIsBufferTarget(target)) {
        recordError(GL_INVALID_ENUM);
        return;
    }
    WebGLBuffer* buffer = boundBuffer(target);
    if (!buffer) {
        recordError(GL_INVALID_OPERATION);
        return;
    }
    const bool elements = target == GL_ELEMENT_ARRAY_BUFFER;
    if (offset < 0 || static_cast<uint64_t>(offset) > static_cast<uint64_t>(buffer->byteLength) ||
        data.size() > static_cast<uint64_t>(buffer->byteLength - offset)) {
        recordError(GL_INVALID_VALUE);
        return;
    }
    glBufferSubData(target, offset, static_cast<GLsizeiptr>(data.size()), data.data());
    if (elements) buffer->indices.update(static_cast<size_t>(offset), data);
}

void WebGLRenderingContextBase::bufferSubData(GLenum target, GLintptr offset, const ScriptValue& data) {
    const bool bytes = isBufferKind(data.kind()) && data.bytes();
    bufferSubData(target, offset,
                  bytes ? std::span<const uint8_t>(static_cast<const uint8_t*>(data.bytes()), data.byteLength())
                        : std::span<const uint8_t>());
}

// What draws read

void WebGLRenderingContextBase::vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                                    GLsizei stride, GLintptr offset) {
    if (!makeContextCurrent()) return;
    const GLenum error = webglCheckAttribPointer(index, shadow().vertexAttribs.size(), size, type, stride, offset);
    if (error != GL_NO_ERROR) {
        recordError(error);
        return;
    }
    // Without a buffer GL would read the offset as a client-memory address; offset 0 names no
    // memory, and a draw reading the attribute without a buffer is refused.
    const GLuint buffer = shadow().arrayBuffer;
    if (buffer == 0 && offset != 0) {
        recordError(GL_INVALID_OPERATION);
        return;
    }
    GLState::vertexAttribPointer(index, size, type, normalized, stride, reinterpret_cast<const void*>(offset));
    while (attribBuffers_.size() <= index)
        attribBuffers_.emplace_back(*this, webglAttribLinkName(attribBuffers_.size()));
    // The attribute keeps reading the buffer: it is held so that dropping it does not delete it.
    attribBuffers_[index].reset(boundArrayBuffer && boundArrayBuffer->name == buffer ? boundArrayBuffer.get()
                                                                                     : nullptr);
}


bool WebGLRenderingContextBase::attribArraysHold(uint64_t vertexCount) const {
    if (vertexCount == 0) return true;
    const std::vector<GLVertexAttrib>& attribs = shadow().vertexAttribs;
    for (size_t i = 0; i < attribs.size(); ++i) {
        const GLVertexAttrib& attrib = attribs[i];
        if (!attrib.enabled) continue;
        // No buffer (never given one, or deleted since): GL would read client memory.
        const WebGLBuffer* buffer = i < attribBuffers_.size() ? attribBuffers_[i].get() : nullptr;
        if (!buffer || buffer->name == 0) return false;
        const uint64_t vertexBytes = static_cast<uint64_t>(webglAttribComponentBytes(attrib.type)) * static_cast<uint64_t>(attrib.size);
        if (vertexBytes == 0 || attrib.stride < 0) return false;
        const uint64_t stride = attrib.stride != 0 ? static_cast<uint64_t>(attrib.stride) : vertexBytes;
        const auto offset = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(attrib.pointer));
        // At most 2^32 vertices of at most 255 bytes past an offset below 2^63: no wrap.
        const uint64_t end = offset + (vertexCount - 1) * stride + vertexBytes;
        if (end > static_cast<uint64_t>(buffer->byteLength)) return false;
    }
    return true;
}

std::vector<WebGLRenderingContextBase::TextureSwap> WebGLRenderingContextBase::hideIncompleteTextures() {
    std::vector<TextureSwap> swaps;
    GLState& state = shadow();
    for (size_t unit = 0; unit < state.unitTextures.size(); ++unit) {
        for (const GLenum target : {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP}) {
            ScriptObject* bound = state.unitTexture(static_cast<int>(unit), target);
            const WebGLTexture* texture = bound ? bound->as<WebGLTexture>() : nullptr;
            if (!texture || !texture->samplesAsIncomplete()) continue;
            GLuint& empty = emptyTextures_[target == GL_TEXTURE_2D ? 0 : 1];
            if (empty == 0) empty = GLState::genTexture();
            const auto glUnit = static_cast<GLenum>(GL_TEXTURE0 + unit);
            glActiveTexture(glUnit);
            GLint name = 0;
            glGetIntegerv(target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_CUBE_MAP, &name);
            glBindTexture(target, empty);
            swaps.push_back({glUnit, target, name});
        }
    }
    // GL's own calls, undone after the draw: the state record never sees them.
    if (!swaps.empty()) glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + state.activeUnit));
    return swaps;
}

void WebGLRenderingContextBase::restoreTextures(const std::vector<TextureSwap>& swaps) {
    if (swaps.empty()) return;
    for (const TextureSwap& swap : swaps) {
        glActiveTexture(swap.unit);
        glBindTexture(swap.target, static_cast<GLuint>(swap.name));
    }
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + shadow().activeUnit));
}

bool WebGLRenderingContextBase::hasProgramToDraw() const {
    // GL would draw nothing, or draw with the last program that linked.
    return currentProgram && currentProgram->linked();
}

GLenum WebGLRenderingContextBase::validateDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (mode > GL_TRIANGLE_FAN) return GL_INVALID_ENUM;
    if (first < 0 || count < 0) return GL_INVALID_VALUE;
    if (!hasProgramToDraw()) return GL_INVALID_OPERATION;
    if (framebufferStatus() != GL_FRAMEBUFFER_COMPLETE) return GL_INVALID_FRAMEBUFFER_OPERATION;
    if (count == 0) return GL_NO_ERROR;
    const int64_t end = int64_t{first} + count;
    if (end > INT32_MAX) return GL_INVALID_OPERATION;
    return attribArraysHold(static_cast<uint64_t>(end)) ? GL_NO_ERROR : GL_INVALID_OPERATION;
}

GLenum WebGLRenderingContextBase::validateDrawElements(GLenum mode, GLsizei count, GLenum type, GLintptr offset) {
    if (mode > GL_TRIANGLE_FAN) return GL_INVALID_ENUM;
    const size_t indexBytes = WebGLElementIndices::indexBytes(type);
    if (indexBytes == 0 ||
        (type == GL_UNSIGNED_INT && !extensionRegistry().hasGLExtension("GL_OES_element_index_uint")))
        return GL_INVALID_ENUM;
    if (count < 0 || offset < 0) return GL_INVALID_VALUE;
    if (!hasProgramToDraw()) return GL_INVALID_OPERATION;
    if (framebufferStatus() != GL_FRAMEBUFFER_COMPLETE) return GL_INVALID_FRAMEBUFFER_OPERATION;
    if (static_cast<uint64_t>(offset) % indexBytes != 0) return GL_INVALID_OPERATION;
    // Without an element buffer GL would read the offset as a client-memory address.
    WebGLBuffer* elements = boundBuffer(GL_ELEMENT_ARRAY_BUFFER);
    if (!elements) return GL_INVALID_OPERATION;
    const std::optional<uint32_t> largest =
        elements->indices.maxIndex(static_cast<uint64_t>(offset), static_cast<uint64_t>(count), type);
    if (!largest) return GL_INVALID_OPERATION;
    if (count == 0) return GL_NO_ERROR;
    return attribArraysHold(uint64_t{*largest} + 1) ? GL_NO_ERROR : GL_INVALID_OPERATION;
}

}  // namespace larch
