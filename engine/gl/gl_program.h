// Shader programs built from source and owned by value: both shaders and the program are deleted
// with their owner, in the GL context current when they were built, whatever is current then.
// Main thread only.
//
//   GLProgram program = GLProgramBuilder("Overlay")
//                           .vertex(kOverlayVertexSource)
//                           .fragment(kOverlayFragmentSource)
//                           .attribute(0, "a_position")
//                           .attribute(1, "a_coord")
//                           .build();
//   if (!program) return;  // already logged; program.failure() and program.log() say why
//   const GLint alpha = program.uniform("u_alpha");
//   GLState::useProgram(program.name());
#pragma once

#include "engine/gl/gl_names.h"
#include "engine/gl/gl_state.h"

#include <GLES2/gl2.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larch {

// One shader name, deleted with its owner.
class GLShader {
public:
    GLShader() = default;
    // A shader made in the current GL context.
    explicit GLShader(GLuint name) : name_(GLNameKind::Shader, name) {}

    explicit operator bool() const { return static_cast<bool>(name_); }
    GLuint name() const { return name_.get(); }
    void reset() { name_.reset(); }
    // Lets go of the name without a GL call and answers it; the caller owns it from then on.
    GLuint release() { return name_.release(); }

private:
    GLOwnedName name_;
};

// Where building a program stopped.
enum class GLProgramFailure { None, VertexShader, FragmentShader, CreateProgram, Link };

// A linked program with its two shaders, or the failure and GL's info log with no names at all.
class GLProgram {
public:
    GLProgram() = default;
    ~GLProgram() { reset(); }
    GLProgram(GLProgram&& other) noexcept;
    GLProgram& operator=(GLProgram&& other) noexcept;
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    explicit operator bool() const { return static_cast<bool>(program_); }
    GLuint name() const { return program_.get(); }
    GLuint vertexShader() const { return vertex_.name(); }
    GLuint fragmentShader() const { return fragment_.name(); }
    GLProgramFailure failure() const { return failure_; }
    // The info log of the failed compile or link (empty on success and when GL gave none).
    const std::string& log() const { return log_; }

    // -1 when the name is not an active uniform or attribute, or there is no program.
    GLint uniform(const char* name) const;
    GLint attribute(const char* name) const;

    // Deletes the program and its shaders through the wrappers. A program still in use stays in
    // GL until it is replaced, so the record's `program` stays true.
    void reset();

private:
    friend class GLProgramBuilder;

    GLShader vertex_;
    GLShader fragment_;
    GLOwnedName program_;
    GLProgramFailure failure_ = GLProgramFailure::None;
    std::string log_;
};

// Compiles, binds attribute locations, links. Failures are logged under the builder's label as
// "<label>::createShader fail: <log>" (a warning with at most 200 bytes of the log) followed by
// "<label> create GL_VERTEX_SHADER failed" (or GL_FRAGMENT_SHADER, "create program failed",
// "linkProgram failed" with the link log before it), and come back as an empty program.
class GLProgramBuilder {
public:
    explicit GLProgramBuilder(std::string_view label) : label_(label) {}

    GLProgramBuilder& vertex(std::string_view source);
    GLProgramBuilder& fragment(std::string_view source);
    // Bound before the link, so the location is known without asking GL.
    GLProgramBuilder& attribute(GLuint index, std::string_view name);

    GLProgram build() const;

    // One compiled shader, or an empty one with the compile log in `log` (warning logged).
    static GLShader compile(std::string_view label, GLenum type, std::string_view source, std::string* log);

private:
    std::string label_;
    std::string vertexSource_;
    std::string fragmentSource_;
    std::vector<std::pair<GLuint, std::string>> attributes_;
};

}  // namespace larch
