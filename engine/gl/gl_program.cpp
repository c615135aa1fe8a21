// The program builder's compile, bind and link steps, their logs, and the owned names' release.
#include "engine/gl/gl_program.h"

#include "engine/core/logger.h"

#include <algorithm>

namespace larch {
namespace {

// A log line carries at most this much of GL's info log; the program keeps all of it.
constexpr int kProgramLoggedInfoBytes = 200;

// Turns two shader sources into a linked GL program. The builder's setters collect sources and
// attribute indices; build() compiles both shaders, creates the program, attaches, binds the
// attributes and links, stopping at the first step that fails. The GLProgram it returns owns the
// names, or on failure holds none but tells the failed step and any log.
const char* programShaderTypeName(GLenum type) {
    return type == GL_VERTEX_SHADER ? "GL_VERTEX_SHADER" : "GL_FRAGMENT_SHADER";
}

}  // namespace

// The source is left with no names and no failure, so its destruction deletes nothing.
GLProgram::GLProgram(GLProgram&& other) noexcept
    : vertex_(std::move(other.vertex_)),
      fragment_(std::move(other.fragment_)),
      program_(std::move(other.program_)),
      failure_(std::exchange(other.failure_, GLProgramFailure::None)),
      log_(std::move(other.log_)) {}

GLProgram& GLProgram::operator=(GLProgram&& other) noexcept {
    if (this != &other) {
        reset();
        vertex_ = std::move(other.vertex_);
        fragment_ = std::move(other.fragment_);
        program_ = std::move(other.program_);
        failure_ = std::exchange(other.failure_, GLProgramFailure::None);
        log_ = std::move(other.log_);
    }
    return *this;
}

GLint GLProgram::uniform(const char* name) const {
    // Without a program the answer is -1, the value GL itself gives for a name it does not find.
    return program_ ? GLState::getUniformLocation(program_.get(), name) : -1;
}

GLint GLProgram::attribute(const char* name) const {
    return program_ ? glGetAttribLocation(program_.get(), name) : -1;
}

// The program goes first, because GL puts off deleting a shader while it is attached to one. The
// failure and the log are kept, which build() relies on.
void GLProgram::reset() {
    program_.reset();
    vertex_.reset();
    fragment_.reset();
}

GLProgramBuilder& GLProgramBuilder::vertex(std::string_view source) {
    vertexSource_ = source;
    return *this;
}

GLProgramBuilder& GLProgramBuilder::fragment(std::string_view source) {
    fragmentSource_ = source;
    return *this;
}

GLProgramBuilder& GLProgramBuilder::attribute(GLuint index, std::string_view name) {
    attributes_.emplace_back(index, name);
    return *this;
}

GLShader GLProgramBuilder::compile(std::string_view label, GLenum type, std::string_view source, std::string* log) {
    GLShader shader(GLState::createShader(type));
    // With no shader object there is no info log to read, so *log stays as it was.
    if (!shader) return shader;
    // A string_view need not end in a null byte, and no length is passed along with the source
    // below.
    const std::string text(source);
    const GLchar* strings[] = {text.c_str()};
    GLState::shaderSource(shader.name(), 1, strings);
    GLState::compileShader(shader.name());
    GLint compiled = 0;
    GLState::getShaderiv(shader.name(), GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;
    std::string info = GLState::getShaderInfoLog(shader.name());
    LARCH_LOGW("%.*s::createShader fail: %.*s", static_cast<int>(label.size()), label.data(),
               static_cast<int>(std::min<size_t>(info.size(), kProgramLoggedInfoBytes)), info.data());
    // Moved only after the log line has read it. A 1000 byte info log is cut to 200 in the line
    // but reaches *log whole.
    if (log) *log = std::move(info);
    return {};
}

GLProgram GLProgramBuilder::build() const {
    GLProgram result;
    const auto label = static_cast<int>(label_.size());
    // The result is captured by reference, so it needs the explicit move to leave the lambda.
    const auto fail = [&result](GLProgramFailure failure) {
        result.reset();
        result.failure_ = failure;
        return std::move(result);
    };

    result.vertex_ = compile(label_, GL_VERTEX_SHADER, vertexSource_, &result.log_);
    if (!result.vertex_) {
        LARCH_LOGE("%.*s create %s failed", label, label_.data(), programShaderTypeName(GL_VERTEX_SHADER));
        return fail(GLProgramFailure::VertexShader);
    }
    result.fragment_ = compile(label_, GL_FRAGMENT_SHADER, fragmentSource_, &result.log_);
    if (!result.fragment_) {
        LARCH_LOGE("%.*s create %s failed", label, label_.data(), programShaderTypeName(GL_FRAGMENT_SHADER));
        return fail(GLProgramFailure::FragmentShader);
    }
    // The owned name takes the current context as its home, so the intended context must be
    // current during build().
    result.program_ = GLOwnedName(GLNameKind::Program, GLState::createProgram());
    if (!result.program_) {
        LARCH_LOGE("%.*s create program failed", label, label_.data());
        return fail(GLProgramFailure::CreateProgram);
    }
    const GLuint program = result.program_.get();
    GLState::attachShader(program, result.vertex_.name());
    GLState::attachShader(program, result.fragment_.name());
    // Attribute indices take effect only at the next link, so they are bound before it.
    for (const auto& [index, name] : attributes_) GLState::bindAttribLocation(program, index, name.c_str());
    GLState::linkProgram(program);
    GLint linked = 0;
    GLState::getProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        // Read before fail(), which deletes the program and its log with it.
        result.log_ = GLState::getProgramInfoLog(program);
        LARCH_LOGW("%.*s link log: %.*s", label, label_.data(),
                   static_cast<int>(std::min<size_t>(result.log_.size(), kProgramLoggedInfoBytes)),
                   result.log_.data());
        LARCH_LOGE("%.*s linkProgram failed", label, label_.data());
        return fail(GLProgramFailure::Link);
    }
    return result;
}

}  // namespace larch
