// Building the renderer's programs, reading their active uniforms and attributes, and the cache.
#include "engine/render2d/renderer/shader_program.h"

#include "engine/core/logger.h"

#include <algorithm>
#include <string>
#include <utility>

namespace larch {
// Builds a program with fixed attribute locations, then records what the linker kept active, so
// callers can set uniforms from the stored locations. The cache owns the programs in two maps, one
// by name and one by source texts, and hands out references that last until the entry is cleared.
// One serial counter runs through both maps.
ShaderProgram::ShaderProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                             uint64_t serial)
    : program_(GLProgramBuilder(name)
                   .vertex(vertexSource)
                   .fragment(fragmentSource)
                   .attribute(kPositionAttribute, "aVertexPosition")
                   .attribute(kTextureCoordAttribute, "aTextureCoord")
                   .attribute(kColorAttribute, "aColor")
                   .build()),
      serial_(serial) {
    if (!program_) {
        if (program_.failure() == GLProgramFailure::VertexShader || program_.failure() == GLProgramFailure::FragmentShader) {
            LARCH_LOGE("ERROR::SHADER::VERTEX::COMPILATION_FAILED: msg: %s", program_.log().c_str());
        }
        LARCH_LOGE("ERROR::SHADER::PROGRAM::LINKING_FAILED%.*s", static_cast<int>(name.size()), name.data());
        // Leaves both lists empty and linked() false; the cache still keeps the object.
        return;
    }
    GLint count = 0;
    GLState::getProgramiv(program_.name(), GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        GLActiveInfo info;
        if (!GLState::getActiveAttrib(program_.name(), static_cast<GLuint>(i), info)) continue;
        attributes_.push_back(ShaderAttribute{info.name, info.size, info.type});
    }
    count = 0;
    GLState::getProgramiv(program_.name(), GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        GLActiveInfo info;
        if (!GLState::getActiveUniform(program_.name(), static_cast<GLuint>(i), info)) continue;
        // Asked once, as locations stay fixed after the link. A built-in uniform gives -1, which
        // the glUniform calls ignore.
        const GLint location = GLState::getUniformLocation(program_.name(), info.name.c_str());
        uniforms_.push_back(ShaderUniform{info.name, info.type, info.size, location});
    }
}

// glUniform writes to the program in use, so the one this uniform came from must be current.
void ShaderProgram::setFloatUniform(const ShaderUniform& uniform, std::span<const float> values) {
    const auto components = [&]() -> size_t {
        switch (uniform.type) {
        case GL_FLOAT: return 1;
        case GL_FLOAT_VEC2: return 2;
        case GL_FLOAT_VEC3: return 3;
        case GL_FLOAT_VEC4: return 4;
        case GL_FLOAT_MAT3: return 9;
        case GL_FLOAT_MAT4: return 16;
        default: return 0;
        }
    }();
    // A vec2 array given 6 floats has 3 elements, cut to 2 below if its size is 2; 5 floats set
    // nothing. Samplers and integers have 0 components here and stop too.
    if (components == 0 || values.empty() || values.size() % components != 0) return;
    // GL ignores elements past the uniform's array size; never hand it more than that.
    const auto elements = static_cast<GLsizei>(std::min(values.size() / components, static_cast<size_t>(uniform.size)));
    if (elements <= 0) return;
    const float* data = values.data();
    switch (uniform.type) {
    case GL_FLOAT: glUniform1fv(uniform.location, elements, data); break;
    case GL_FLOAT_VEC2: glUniform2fv(uniform.location, elements, data); break;
    case GL_FLOAT_VEC3: glUniform3fv(uniform.location, elements, data); break;
    case GL_FLOAT_VEC4: glUniform4fv(uniform.location, elements, data); break;
    // ES 2.0 accepts only GL_FALSE for transpose, so the floats must come column by column.
    case GL_FLOAT_MAT3: glUniformMatrix3fv(uniform.location, elements, GL_FALSE, data); break;
    case GL_FLOAT_MAT4: glUniformMatrix4fv(uniform.location, elements, GL_FALSE, data); break;
    default: break;
    }
}

ShaderProgram& ShaderProgramCache::get(std::string_view name, std::string_view vertexSource,
                                       std::string_view fragmentSource) {
    // Only the name is compared: other texts under a cached name get the program built first.
    const auto found = programs_.find(name);
    if (found != programs_.end()) return *found->second;
    auto made = std::make_unique<ShaderProgram>(name, vertexSource, fragmentSource, ++serials_);
    ShaderProgram& program = *made;
    programs_.emplace(std::string(name), std::move(made));
    return program;
}

ShaderProgram& ShaderProgramCache::getCustom(std::string_view vertexSource, std::string_view fragmentSource) {
    auto key = std::make_pair(std::string(vertexSource), std::string(fragmentSource));
    const auto found = custom_.find(key);
    if (found != custom_.end()) return *found->second;
    // Runs after the lookup, so a hit never empties the cache. Making a 65th program destroys the
    // other 64, and references to them with it; named programs stay.
    if (custom_.size() >= kMaxCustomPrograms) custom_.clear();
    auto made = std::make_unique<ShaderProgram>("custom", vertexSource, fragmentSource, ++serials_);
    ShaderProgram& program = *made;
    custom_.emplace(std::move(key), std::move(made));
    return program;
}

// serials_ is not reset, so programs built afterwards still get new numbers.
void ShaderProgramCache::clear() {
    programs_.clear();
    custom_.clear();
}

}  // namespace larch
