// Where GL names are deleted: the context that made them, or the primary one once it is gone.
#include "engine/gl/gl_names.h"

#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"

#include <utility>

namespace larch {

namespace {

// Deletes GL names in the context that made them, or in their share group's primary one.
// GLOwnedName hands its name to a GLNameHome, which finds a living context through weak pointers.
// runCurrent() then makes that context and its GLState record current for the deletion.
void glNamesDelete(GLNameKind kind, GLuint name) {
    switch (kind) {
        case GLNameKind::Buffer: GLState::deleteBuffer(name); break;
        case GLNameKind::Framebuffer: GLState::deleteFramebuffer(name); break;
        case GLNameKind::Program: GLState::deleteProgram(name); break;
        case GLNameKind::Renderbuffer: GLState::deleteRenderbuffer(name); break;
        case GLNameKind::Shader: GLState::deleteShader(name); break;
        case GLNameKind::Texture: GLState::deleteTexture(name); break;
    }
}

}  // namespace

GLNameHome::GLNameHome(const GLContext& context)
    : known_(true), context_(context.self_), primary_(context.primary_) {}

GLNameHome GLNameHome::current() { return GLContext::current() ? GLNameHome(*GLContext::current()) : GLNameHome(); }

GLContext* GLNameHome::context() const {
    // The pointer stays good only while the context lives, so it should not be kept.
    const std::shared_ptr<GLContext* const> own = context_.lock();
    return own ? *own : nullptr;
}

void GLNameHome::deleteName(GLNameKind kind, GLuint name) const {
    if (name == 0) return;
    if (!known_) {
        glNamesDelete(kind, name);
        return;
    }
    GLContext* home = context();
    // Framebuffers are not shared: name 3 from a lost secondary context could be a different
    // framebuffer in the primary one.
    if (!home && kind != GLNameKind::Framebuffer) {
        const std::shared_ptr<GLContext* const> primary = primary_.lock();
        home = primary ? *primary : nullptr;
    }
    if (!home) return;
    home->runCurrent([kind, name] { glNamesDelete(kind, name); });
}

GLOwnedName::GLOwnedName(GLOwnedName&& other) noexcept
    : kind_(other.kind_), name_(std::exchange(other.name_, 0)), home_(std::move(other.home_)) {}

GLOwnedName& GLOwnedName::operator=(GLOwnedName&& other) noexcept {
    if (this != &other) {
        // The old name goes first, while kind_ and home_ still describe it.
        reset();
        kind_ = other.kind_;
        name_ = std::exchange(other.name_, 0);
        home_ = std::move(other.home_);
    }
    return *this;
}

void GLOwnedName::reset() {
    // The name becomes 0 as it is handed over, so a second reset deletes nothing.
    home_.deleteName(kind_, std::exchange(name_, 0));
    home_ = {};
}

GLuint GLOwnedName::release() {
    home_ = {};
    return std::exchange(name_, 0);
}

}  // namespace larch
