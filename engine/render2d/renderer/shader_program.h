// The display-list renderer's shader programs: one linked program with the records of its active
// uniforms and attributes, and the cache that builds each program once. Main thread only; the
// renderer's GL context must be current.
#pragma once

#include "engine/gl/gl_program.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace larch {

struct ShaderUniform {
    std::string name;  // as GL reports it ("name[0]" for arrays)
    GLenum type = 0;
    GLint size = 0;
    GLint location = -1;
};

struct ShaderAttribute {
    std::string name;
    GLint size = 0;
    GLenum type = 0;
};

class ShaderProgram {
public:
    // Fixed locations, bound before the link, so attribute pointers need no lookup.
    static constexpr GLuint kPositionAttribute = 0;
    static constexpr GLuint kTextureCoordAttribute = 1;
    static constexpr GLuint kColorAttribute = 2;

    // Compiles and links; a failure is logged and leaves a program that draws nothing.
    ShaderProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                  uint64_t serial);

    // Sets one uniform from floats by its type (float, vec2..4, mat3, mat4); other types and
    // counts that are no whole number of components are left alone.
    static void setFloatUniform(const ShaderUniform& uniform, std::span<const float> values);

    bool linked() const { return static_cast<bool>(program_); }
    GLuint name() const { return program_.name(); }
    const std::vector<ShaderUniform>& uniforms() const { return uniforms_; }
    const std::vector<ShaderAttribute>& attributes() const { return attributes_; }
    // Distinct for every program its cache made, so a replaced program is never mistaken for the
    // one it replaced.
    uint64_t serial() const { return serial_; }

private:
    GLProgram program_;
    std::vector<ShaderUniform> uniforms_;
    std::vector<ShaderAttribute> attributes_;
    uint64_t serial_ = 0;
};

class ShaderProgramCache {
public:
    // Custom programs kept at once; a game making filters in a loop starts them over.
    static constexpr size_t kMaxCustomPrograms = 64;

    // The program cached under `name`, built from the texts on first use. A failed build is
    // cached too and not tried again.
    ShaderProgram& get(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource);
    // A game's own program, keyed by both its texts: two custom filters never share a program.
    ShaderProgram& getCustom(std::string_view vertexSource, std::string_view fragmentSource);
    // Deletes every program.
    void clear();
    size_t size() const { return programs_.size() + custom_.size(); }

private:
    std::map<std::string, std::unique_ptr<ShaderProgram>, std::less<>> programs_;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<ShaderProgram>> custom_;
    uint64_t serials_ = 0;
};

}  // namespace larch
