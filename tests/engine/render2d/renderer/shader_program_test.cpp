// The renderer's programs on a strict ES 2.0 context: every built-in filter program compiles and
// draws, integer uniforms are left alone, and a failed program is cached and not built again.
#include "engine/render2d/renderer/shader_program.h"
#include "tests/engine/render2d/renderer/renderer_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larch::nrtest {
namespace {

// Runs filter programs on a strict GL context and checks what they draw, which uniforms reach them
// and how often they are built. Filters get a kind, uniform names and a flat list of values in
// which each block starts with its count; a filtered draw names the filter by id, and endFrame
// finds or builds the program and sends the values. A program that fails to build stays in the
// cache and its draws are dropped. The last case skips the renderer and sets uniforms on a program
// directly.
constexpr const char* kFilterVertex = R"(#version 100
attribute vec2 aVertexPosition;
uniform vec2 projectionVector;
void main() { gl_Position = vec4(aVertexPosition / projectionVector + vec2(-1.0, 1.0), 0.0, 1.0); }
)";

// Creates the filter inside the list, so callers hand it back by id when they are done. With empty
// data no values are set at all, which lets a custom filter receive its shaders first and its
// values later.
FilterRecord* makeFilter(DisplayList& list, FilterKind kind, const char* names, std::vector<float> data) {
    FilterRecord* filter = list.createFilter();
    filter->kind = static_cast<int32_t>(kind);
    filter->parseUniformNames(names);
    if (!data.empty()) filter->setUniformData(data);
    return filter;
}

TEST_F(RendererTest, BlurAndGlowWithNeutralSettingsShowTheTexture) {
    const int32_t white = whiteBitmap();
    // The values are count-prefixed blocks in the order of the names: {2, 0, 0} sets blur to (0,
    // 0). Glow's list reads the same way: dist 0, angle 0, then a count of 4 and the colour (1, 0,
    // 0, 1), down to hideObject 0.
    FilterRecord* blur = makeFilter(list, FilterKind::kBlur, "blur ", {2, 0, 0});
    // No distance, no strength, knockout 1, nothing hidden: only the object itself.
    FilterRecord* glow = makeFilter(list, FilterKind::kGlow,
                                    "dist angle color alpha blurX blurY strength inner knockout hideObject ",
                                    {1, 0, 1, 0, 4, 1, 0, 0, 1, 1, 1, 1, 4, 1, 4, 1, 0, 1, 0, 1, 1, 1, 0});
    testing::LogCapture log;
    renderer->clear();
    addQuad({0, 0, 8, 8});
    renderer->commands.writeDrawBitmapFiltered(white, 2, blur->id);
    addQuad({16, 0, 8, 8});
    renderer->commands.writeDrawBitmapFiltered(white, 2, glow->id);
    EXPECT_TRUE(renderer->endFrame());
    // A shader that fails to compile is reported in the log, so this check tells a broken program
    // apart from one that merely draws the wrong colour.
    EXPECT_FALSE(log.has("ERROR", "SHADER"));
    EXPECT_EQ(at(4, 4), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(at(20, 4), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(renderer->programs().size(), 2u);
    list.releaseFilterById(blur->id);
    list.releaseFilterById(glow->id);
}

TEST_F(RendererTest, IntegerUniformsOfAFilterKeepTheirDefault) {
    const int32_t white = whiteBitmap();
    FilterRecord* filter = makeFilter(list, FilterKind::kCustom, "mode level ", {});
    filter->setShaders(kFilterVertex,
                       "#version 100\nprecision mediump float;\nuniform int mode;\nuniform float level;\n"
                       "void main() { gl_FragColor = mode == 0 ? vec4(0.0, level, 0.0, 1.0) : vec4(1.0, 0.0, 0.0, 1.0); }\n",
                       "");
    // Two blocks of one value: 5 for mode and 1 for level. GL starts uniforms at 0 after linking,
    // so if mode is left alone the shader takes its green branch with level as the green value; a
    // 5 that got through would give red.
    filter->setUniformData(std::vector<float>{1, 5, 1, 1});
    renderer->clear();
    addQuad({0, 0, 8, 8});
    renderer->commands.writeDrawBitmapFiltered(white, 2, filter->id);
    EXPECT_TRUE(renderer->endFrame());
    EXPECT_EQ(at(4, 4), (Rgba{0, 255, 0, 255}));
    list.releaseFilterById(filter->id);
}

TEST_F(RendererTest, AFailedProgramIsCachedAndDrawsNothing) {
    const int32_t white = whiteBitmap();
    FilterRecord* broken = makeFilter(list, FilterKind::kCustom, "", {});
    // The fragment shader uses an undeclared name, so it cannot compile on any driver.
    broken->setShaders(kFilterVertex, "#version 100\nvoid main() { gl_FragColor = nope; }\n", "");
    for (int frame = 0; frame < 2; ++frame) {
        renderer->beginFrame();
        renderer->clear();
        addQuad({0, 0, 8, 8});
        renderer->commands.writeDrawBitmapFiltered(white, 2, broken->id);
        // Created anew in each pass, so a message from the first frame cannot be mistaken for one
        // from the second.
        testing::LogCapture log;
        const unsigned drawsBefore = drawCallCount;
        EXPECT_TRUE(renderer->endFrame());
        // Dropping the draw must not fail the frame: endFrame still returns true, but no draw call
        // reaches GL.
        EXPECT_EQ(drawCallCount, drawsBefore);
        // Built and logged on the first frame only.
        EXPECT_EQ(log.has("ERROR", "ERROR::SHADER::PROGRAM::LINKING_FAILEDcustom"), frame == 0);
        // The failed program keeps its single cache entry. Without it, the same broken text would
        // be compiled again on each frame.
        EXPECT_EQ(renderer->programs().size(), 1u);
    }
    EXPECT_EQ(at(4, 4), (Rgba{0, 0, 0, 0}));
    list.releaseFilterById(broken->id);
}

// The shader reads v3, m3 and f in its result because a linker may remove unused uniforms, and the
// loop would then never meet them.
TEST_F(RendererTest, FloatUniformsAreSetByTheirType) {
    ShaderProgram program("uniforms", kFilterVertex,
                          "#version 100\nprecision mediump float;\nuniform vec3 v3;\nuniform mat3 m3;\nuniform float f[2];\n"
                          "void main() { gl_FragColor = vec4(v3 + m3[1] + vec3(f[1]), 1.0); }\n",
                          1);
    ASSERT_TRUE(program.linked());
    // GL sets uniforms on the program in use, so the program has to be bound before the loop.
    GLState::useProgram(program.name());
    for (const ShaderUniform& uniform : program.uniforms()) {
        // v3 is set here and again below with two floats. Two is no multiple of three, so the
        // second call must leave (1, 2, 3) in place.
        if (uniform.name == "v3") ShaderProgram::setFloatUniform(uniform, std::vector<float>{1, 2, 3});
        if (uniform.name == "m3") ShaderProgram::setFloatUniform(uniform, std::vector<float>{0, 0, 0, 4, 5, 6, 0, 0, 0});
        // Three floats for a two-element array: only two are sent.
        if (uniform.name == "f[0]") ShaderProgram::setFloatUniform(uniform, std::vector<float>{7, 8, 9});
        // A count that is no whole number of components is not sent.
        if (uniform.name == "v3") ShaderProgram::setFloatUniform(uniform, std::vector<float>{9, 9});
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // GL writes as many floats as the uniform has, whatever the size of the vector, so count must
    // match the type: 3 for a vec3, 9 for a mat3, 1 for an array element.
    const auto value = [&](const char* name, int count) {
        std::vector<GLfloat> out(static_cast<size_t>(count));
        glGetUniformfv(program.name(), glGetUniformLocation(program.name(), name), out.data());
        return out;
    };
    EXPECT_EQ(value("v3", 3), (std::vector<GLfloat>{1, 2, 3}));
    EXPECT_EQ(value("m3", 9), (std::vector<GLfloat>{0, 0, 0, 4, 5, 6, 0, 0, 0}));
    // Element 1 holds 8, the second of the three floats given; the 9 has no element to go to.
    EXPECT_EQ(value("f[1]", 1), (std::vector<GLfloat>{8}));
    // Unbinds the program before it goes out of scope, since GL puts off deleting a program that
    // is still in use.
    GLState::useProgram(0);
}

}  // namespace
}  // namespace larch::nrtest
