// GL object names and the context each was made in: where a name is deleted, whatever context is
// current when its holder lets go of it. Main thread only.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>

namespace larch {

class GLContext;

// The kinds of GL object names; all but framebuffers live in the share group, beyond one context.
enum class GLNameKind : uint8_t { Buffer, Framebuffer, Program, Renderbuffer, Shader, Texture };

// The GL context a name was made in, as the name's holder keeps it: weakly, so that the name is
// deleted there whatever is current when the holder lets go (a collection runs at any moment, with
// any context current or none).
class GLNameHome {
public:
    // No home known: a name made while no context of the engine was current (a host's own) is
    // deleted in whatever is current.
    GLNameHome() = default;
    explicit GLNameHome(const GLContext& context);
    // The context current now, where names are being made.
    static GLNameHome current();

    // The context while it lives, else null.
    GLContext* context() const;
    // Deletes the name in the context, with it current for the call and its state record kept in
    // step (GLContext::runCurrent). Once the context is gone its framebuffers went with it, and a
    // name of another kind, which its share group keeps, is deleted in the group's primary
    // context; with neither left, nothing is done. Nothing for name 0.
    void deleteName(GLNameKind kind, GLuint name) const;

private:
    bool known_ = false;
    std::weak_ptr<GLContext* const> context_;
    std::weak_ptr<GLContext* const> primary_;
};

// One GL name owned by value: deleted with its holder, in its home.
class GLOwnedName {
public:
    GLOwnedName() = default;
    // A name made in the current context.
    GLOwnedName(GLNameKind kind, GLuint name) : kind_(kind), name_(name), home_(GLNameHome::current()) {}
    ~GLOwnedName() { reset(); }
    GLOwnedName(GLOwnedName&& other) noexcept;
    GLOwnedName& operator=(GLOwnedName&& other) noexcept;
    GLOwnedName(const GLOwnedName&) = delete;
    GLOwnedName& operator=(const GLOwnedName&) = delete;

    GLuint get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    // Deletes the name in its home; holds none afterwards.
    void reset();
    // Lets go of the name without deleting it and answers it.
    GLuint release();

private:
    GLNameKind kind_ = GLNameKind::Texture;
    GLuint name_ = 0;
    GLNameHome home_;
};

}  // namespace larch
