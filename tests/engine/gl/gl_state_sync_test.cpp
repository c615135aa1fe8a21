// The shadow against what GL itself reports: after seeded random runs of wrapped calls, across
// switches between records, and the exact calls a switch sends.
#include "engine/gl/gl_state.h"
#include "tests/engine/gl/gl_call_log.h"
#include "tests/engine/gl/gl_state_check.h"
#include "tests/engine/gl/gl_test_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace larch::gltest {
namespace {

GLuint syncProgram() {
    const char* vertex = "attribute vec4 p; void main() { gl_Position = p; }";
    const char* fragment = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    GLuint program = GLState::createProgram();
    for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        GLuint shader = GLState::createShader(static_cast<GLenum>(type));
        GLState::shaderSource(shader, 1, &source);
        GLState::compileShader(shader);
        GLState::attachShader(program, shader);
        // Deleting an attached shader just flags it; GL keeps it until the program lets go of it,
        // so the link below still works.
        GLState::deleteShader(shader);
    }
    GLState::linkProgram(program);
    return program;
}

// GL objects of every kind the random runs bind; made with raw GL, bindings put back to none.
struct SyncPool {
    std::vector<GLuint> textures2D, texturesCube, buffers, framebuffers, renderbuffers, programs;

    SyncPool() {
        for (int i = 0; i < 3; ++i) {
            textures2D.push_back(GLState::genTexture());
            glBindTexture(GL_TEXTURE_2D, textures2D.back());
        }
        for (int i = 0; i < 2; ++i) {
            texturesCube.push_back(GLState::genTexture());
            glBindTexture(GL_TEXTURE_CUBE_MAP, texturesCube.back());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        for (int i = 0; i < 3; ++i) buffers.push_back(GLState::genBuffer());
        // One target with 8 stencil bits and one without, both complete.
        for (bool stencil : {true, false}) {
            GLuint framebuffer = GLState::genFramebuffer();
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            GLuint color = GLState::genRenderbuffer();
            glBindRenderbuffer(GL_RENDERBUFFER, color);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 8, 8);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
            renderbuffers.push_back(color);
            if (stencil) {
                GLuint depthStencil = GLState::genRenderbuffer();
                glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, 8, 8);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
                renderbuffers.push_back(depthStencil);
            }
            EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
            framebuffers.push_back(framebuffer);
        }
        // These binds bypassed the wrappers; at 0, GL matches a new record again.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        for (int i = 0; i < 2; ++i) programs.push_back(syncProgram());
    }
};

// Drives one record through random wrapped calls with valid arguments.
class SyncDriver {
public:
    SyncDriver(uint32_t seed, SyncPool& pool) : rng_(seed), pool_(pool) {}

    // The unit the last recorded texture bind happened on (-1 before any).
    int bindUnit = -1;

    // Makes one of 24 kinds of call, each equally likely, on the current record, which must not be
    // null. Arguments stay within what GL accepts, since syncRun takes any GL error as a failure.
    void step() {
        GLState& s = *GLState::current;
        switch (pick(24)) {
            // Units 0 to 7: GL ES 2 promises at least 8 combined units.
            case 0: GLState::activeTexture(GL_TEXTURE0 + static_cast<GLenum>(pick(8))); break;
            case 1:
                if (pick(2)) {
                    GLState::bindTexture(GL_TEXTURE_2D, orNone(pool_.textures2D));
                } else {
                    GLState::bindTexture(GL_TEXTURE_CUBE_MAP, orNone(pool_.texturesCube));
                }
                // Kept at once, because a later activeTexture moves activeUnit while the texture
                // stays on the unit it was bound on, and the comparison must look there.
                bindUnit = s.activeUnit;
                break;
            case 2: GLState::bindBuffer(pick(2) ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER, orNone(pool_.buffers)); break;
            case 3: GLState::bindFramebuffer(GL_FRAMEBUFFER, orNone(pool_.framebuffers)); break;
            case 4: GLState::bindRenderbuffer(GL_RENDERBUFFER, orNone(pool_.renderbuffers)); break;
            case 5: GLState::useProgram(orNone(pool_.programs)); break;
            // The corner may be negative, with x from -32 to 31, but width and height run from 0
            // to 1023, as a negative size is a GL error.
            case 6: GLState::viewport(pick(64) - 32, pick(64), pick(1024), pick(1024)); break;
            case 7: GLState::scissor(pick(64) - 32, pick(64), pick(1024), pick(1024)); break;
            case 8: GLState::clearColor(eighth(), eighth(), eighth(), eighth()); break;
            case 9: GLState::colorMask(pick(2), pick(2), pick(2), pick(2)); break;
            case 10: GLState::enable(capability()); break;
            case 11: GLState::disable(capability()); break;
            case 12: GLState::cullFace(oneOf({GL_FRONT, GL_BACK, GL_FRONT_AND_BACK})); break;
            case 13: GLState::frontFace(oneOf({GL_CW, GL_CCW})); break;
            case 14: GLState::blendFunc(sourceFactor(), destinationFactor()); break;
            case 15:
                GLState::blendFuncSeparate(sourceFactor(), destinationFactor(), sourceFactor(),
                                           destinationFactor());
                break;
            // References from -10 to 289 pass both ends of the 0 to 255 that 8 stencil bits can
            // hold.
            case 16: GLState::stencilFunc(stencilFunction(), pick(300) - 10, mask()); break;
            case 17: GLState::stencilMask(mask()); break;
            case 18: GLState::stencilMaskSeparate(face(), mask()); break;
            case 19: GLState::stencilOp(stencilOperation(), stencilOperation(), stencilOperation()); break;
            case 20:
                GLState::stencilOpSeparate(face(), stencilOperation(), stencilOperation(),
                                           stencilOperation());
                break;
            case 21: {
                const GLuint index = static_cast<GLuint>(pick(s.vertexAttribCount));
                if (pick(2)) {
                    GLState::enableVertexAttribArray(index);
                } else {
                    GLState::disableVertexAttribArray(index);
                }
                break;
            }
            case 22:
                // Sizes 1 to 4, strides 0 to 60 and offsets 0 to 252, the last two in steps of 4.
                // With no array buffer bound the offset is a client address, which GL does not
                // read here because the run draws nothing.
                GLState::vertexAttribPointer(
                    static_cast<GLuint>(pick(s.vertexAttribCount)), 1 + pick(4),
                    oneOf({GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT, GL_FLOAT, GL_FIXED}),
                    pick(2), 4 * pick(16), reinterpret_cast<const void*>(uintptr_t(4 * pick(64))));
                break;
            case 23:
                if (pick(2)) {
                    // The way WebGL writes the record itself after its own GL call.
                    const GLenum f = face(), func = stencilFunction();
                    // Drawn into locals first, so that GL and the record get the same values; a
                    // second pick would give another number.
                    const GLint ref = pick(300);
                    const GLuint m = mask();
                    glStencilFuncSeparate(f, func, ref, m);
                    s.recordStencilFuncSeparate(f, func, ref, m);
                } else {
                    const size_t i = static_cast<size_t>(pick(static_cast<int>(pool_.buffers.size())));
                    // The buffer may be bound at this moment, in which case GL drops the binding
                    // to 0 and the record has to follow. A new name takes its slot, so later steps
                    // pick no deleted one and the pool stays at three.
                    GLState::deleteBuffer(pool_.buffers[i]);
                    pool_.buffers[i] = GLState::genBuffer();
                }
                break;
        }
    }

private:
    // Uniform over 0 to n - 1, so n must be at least 1. The standard leaves the distribution's
    // algorithm and the order of argument evaluation open, so a seed repeats its run within one
    // build but not surely across compilers.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    GLenum oneOf(std::initializer_list<GLenum> values) {
        return values.begin()[pick(static_cast<int>(values.size()))];
    }
    GLuint orNone(const std::vector<GLuint>& names) {
        // None and each name are equally likely: with three names i runs from 0 to 3, where 0
        // means none and 3 gives names[2].
        const int i = pick(static_cast<int>(names.size()) + 1);
        return i == 0 ? 0 : names[static_cast<size_t>(i - 1)];
    }
    // Multiples of 1/8 from 0 to 1 are exact in a float and lie inside the range GL clamps to, so
    // they can come back unchanged: a pick of 3 gives 0.375.
    GLfloat eighth() { return static_cast<GLfloat>(pick(9)) / 8.0f; }
    GLuint mask() { return pick(3) == 0 ? 0xFFFFFFFFu : static_cast<GLuint>(pick(256)); }
    GLenum face() { return oneOf({GL_FRONT, GL_BACK, GL_FRONT_AND_BACK}); }
    GLenum capability() {
        return oneOf({GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_DITHER, GL_POLYGON_OFFSET_FILL,
                      GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST});
    }
    GLenum destinationFactor() {
        return oneOf({GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_DST_COLOR,
                      GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                      GL_ONE_MINUS_DST_ALPHA, GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR,
                      GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA});
    }
    // GL_SRC_ALPHA_SATURATE is valid just as a source in GL ES 2, so it is kept out of the shared
    // list. One chance in 15 gives it the same weight as each of the 14 others: 14/15 times 1/14.
    GLenum sourceFactor() { return pick(15) == 0 ? GL_SRC_ALPHA_SATURATE : destinationFactor(); }
    GLenum stencilFunction() {
        return oneOf({GL_NEVER, GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL, GL_EQUAL, GL_NOTEQUAL, GL_ALWAYS});
    }
    GLenum stencilOperation() {
        return oneOf({GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP});
    }

    std::mt19937 rng_;
    SyncPool& pool_;
};

// Runs `steps` random calls on the current record, checking GL after each block.
void syncRun(SyncDriver& driver, int steps) {
    for (int i = 1; i <= steps; ++i) {
        driver.step();
        // Checked after each step so that an error points to the call that made it; GL holds an
        // error until asked, and a later step would get the blame.
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "step " << i;
        // For 300 steps this compares at 50, 100 and so on to 300; for 120 it would be at 50, 100
        // and 120, so the end of a run is not missed.
        if (i % 50 == 0 || i == steps) {
            const auto differences = syncDifferences(*GLState::current, {driver.bindUnit, false});
            ASSERT_TRUE(differences.empty()) << "after step " << i << ":\n" << ::testing::PrintToString(differences);
        }
    }
}

TEST_F(GLStateTest, RandomWrappedCallsKeepTheShadowInStep) {
    SyncPool pool;
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        auto state = makeState();
        {
            // The fresh record describes the GL state put back by the previous seed's end below.
            const auto differences = syncDifferences(*state, {});
            ASSERT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
        }
        SyncDriver driver(seed, pool);
        syncRun(driver, 300);
        // Back to the defaults, through a switch to a fresh record; then disable what it leaves.
        GLState fresh;
        fresh.initVertexAttribs();
        // Sends GL the fresh record's values. Such a switch does not disable arrays, send boxes
        // the record does not know or clear a texture when no bind is recorded, so the raw calls
        // below finish the job.
        GLState::makeCurrent(&fresh, true);
        for (int i = 0; i < fresh.vertexAttribCount; ++i) {
            glDisableVertexAttribArray(static_cast<GLuint>(i));
            // The null pointer goes with buffer 0, which the switch has just bound; with another
            // buffer still bound the attribute would capture that one.
            glVertexAttribPointer(static_cast<GLuint>(i), 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        glViewport(0, 0, 0, 0);
        glScissor(0, 0, 0, 0);
        // `fresh` and `state` end with this iteration, so neither may stay current; false leaves
        // GL as it was just set.
        GLState::makeCurrent(nullptr, false);
    }
}

TEST_F(GLStateTest, SwitchingRecordsOnOneContextSendsTheirState) {
    SyncPool pool;
    auto first = makeState();
    SyncDriver firstDriver(11, pool);
    syncRun(firstDriver, 300);

    auto second = makeState(false);
    GLState::makeCurrent(second.get(), true);
    // The unit is -1 as the new record has no texture bind yet, and true is passed because the
    // switch leaves alone the arrays this record has disabled.
    auto differences = syncDifferences(*second, {-1, true});
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);

    // The switch left the first record's attribute arrays as they were; the second record
    // describes defaults there, so give GL those before checking it all again.
    for (int i = 0; i < second->vertexAttribCount; ++i) {
        glDisableVertexAttribArray(static_cast<GLuint>(i));
        glVertexAttribPointer(static_cast<GLuint>(i), 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    SyncDriver secondDriver(12, pool);
    syncRun(secondDriver, 300);

    GLState::makeCurrent(first.get(), true);
    // The unit is the record's active one, not the driver's bindUnit: the switch makes that unit
    // active and then binds the recorded texture there, wherever it was first bound.
    differences = syncDifferences(*first, {first->activeUnit, true});
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
}

TEST_F(GLStateTest, SwitchSendsOnlyTheDifferences) {
    auto from = makeState(false);
    auto to = makeState(false);
    GLState::makeCurrent(from.get(), false);

    startCallLog();
    GLState::makeCurrent(from.get(), true);
    EXPECT_TRUE(stopCallLog().empty()) << "the current record again";

    // In the order a switch sends them. The program comes last, which the expected list further
    // down relies on to slip the texture bind in before it.
    const std::vector<std::string> bindings = {
        glCall("glBindBuffer", {GL_ARRAY_BUFFER, 0}), glCall("glBindBuffer", {GL_ELEMENT_ARRAY_BUFFER, 0}),
        glCall("glBindFramebuffer", {GL_FRAMEBUFFER, 0}), glCall("glBindRenderbuffer", {GL_RENDERBUFFER, 0}),
        glCall("glUseProgram", {0})};

    // Identical records: the bindings only (they are always sent).
    startCallLog();
    GLState::makeCurrent(to.get(), true);
    EXPECT_EQ(stopCallLog(), bindings);

    // `to` differs in a few places; the switch sends those, in order.
    GLState::makeCurrent(from.get(), false);
    to->activeUnit = 2;
    // A target with texture 0 is still a recorded bind, so the switch must send it; with no
    // target, as in the identical records above, it sends no texture bind.
    to->textureTarget = GL_TEXTURE_2D;
    to->texture = 0;
    to->capabilities[0] = 1;  // blend
    to->capabilities[3] = 0;  // dither
    to->blendSrcRGB = to->blendSrcAlpha = GL_ONE;
    to->blendDstRGB = to->blendDstAlpha = GL_ONE_MINUS_SRC_ALPHA;
    // Changes one face, so the switch is to send GL_BACK alone, with the function and mask filled
    // in from the record.
    to->stencilRefBack = 7;
    to->stencilWriteMaskFront = 0x0F;
    to->clearColorValue = {1, 0, 0, 1};
    to->scissorBox = {1, 2, 3, 4};
    to->viewportBox = {0, 0, 64, 32};
    to->frontFaceMode = GL_CW;
    to->vertexAttribs[2].enabled = 1;
    to->vertexAttribs[2].size = 2;
    to->vertexAttribs[2].stride = 8;
    // The active unit comes first, since the texture bind after it acts on whichever unit is
    // active.
    std::vector<std::string> expected = {glCall("glActiveTexture", {GL_TEXTURE2})};
    expected.insert(expected.end(), bindings.begin(), bindings.end() - 1);
    expected.push_back(glCall("glBindTexture", {GL_TEXTURE_2D, 0}));
    expected.push_back(bindings.back());
    expected.push_back(glCall("glEnable", {GL_BLEND}));
    expected.push_back(glCall("glDisable", {GL_DITHER}));
    expected.push_back(glCall("glBlendFuncSeparate", {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    expected.push_back(glCall("glStencilFuncSeparate", {GL_BACK, GL_ALWAYS, 7, 0xFFFFFFFFu}));
    expected.push_back(glCall("glStencilMaskSeparate", {GL_FRONT, 0x0F}));
    expected.push_back(glCall("glClearColor", {1, 0, 0, 1}));
    expected.push_back(glCall("glScissor", {1, 2, 3, 4}));
    expected.push_back(glCall("glViewport", {0, 0, 64, 32}));
    expected.push_back(glCall("glFrontFace", {GL_CW}));
    expected.push_back(glCall("glEnableVertexAttribArray", {2}));
    expected.push_back(glCall("glVertexAttribPointer", {2, 2, GL_FLOAT, 0, 8, 0}));
    startCallLog();
    GLState::makeCurrent(to.get(), true);
    EXPECT_EQ(stopCallLog(), expected);

    // Back to `from`: its unknown scissor and viewport are not sent, the attribute is left alone.
    expected = {glCall("glActiveTexture", {GL_TEXTURE0})};
    // `from` has no recorded texture target, so here no texture bind comes between the
    // renderbuffer and the program.
    expected.insert(expected.end(), bindings.begin(), bindings.end());
    expected.push_back(glCall("glDisable", {GL_BLEND}));
    expected.push_back(glCall("glEnable", {GL_DITHER}));
    expected.push_back(glCall("glBlendFuncSeparate", {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO}));
    expected.push_back(glCall("glStencilFuncSeparate", {GL_BACK, GL_ALWAYS, 0, 0xFFFFFFFFu}));
    expected.push_back(glCall("glStencilMaskSeparate", {GL_FRONT, 0xFFFFFFFFu}));
    expected.push_back(glCall("glClearColor", {0, 0, 0, 0}));
    expected.push_back(glCall("glFrontFace", {GL_CCW}));
    startCallLog();
    GLState::makeCurrent(from.get(), true);
    EXPECT_EQ(stopCallLog(), expected);

    // Two records with the same known viewport still send it; without `apply` nothing is sent.
    from->viewportBox = to->viewportBox;
    startCallLog();
    GLState::makeCurrent(to.get(), false);
    EXPECT_TRUE(stopCallLog().empty());
    GLState::makeCurrent(from.get(), false);
    // The width alone decides: a height of 4 would be valid, yet the box counts as unknown and is
    // not sent.
    to->scissorBox = {0, 0, -1, 4};
    startCallLog();
    GLState::makeCurrent(to.get(), true);
    const auto calls = stopCallLog();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), glCall("glViewport", {0, 0, 64, 32})), 1);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("glScissor", 0) == 0; }),
              0)
        << "a negative width means the box is unknown";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLStateTest, ContextsOfOneShareGroupKeepTheirOwnStateAndShareTextures) {
    platform::GLContextConfig config;
    // In a share group textures are common to both contexts, while bindings and values such as the
    // viewport belong to each context.
    config.shareWith = context_.get();
    std::string error;
    auto secondContext = platform::GLContextHandle::create(display_, config, &error);
    ASSERT_TRUE(secondContext) << error;

    auto firstState = makeState();
    GLState::viewport(0, 0, 10, 20);
    const GLuint texture = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    const uint8_t pixel[4] = {40, 80, 120, 255};
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // The upload has to be complete before another context can count on seeing it, so the commands
    // are finished before the context changes.
    GLState::finish();

    // The EGL context changes first and the record after, as GL calls act on whichever context is
    // current; the way back keeps the same order.
    ASSERT_TRUE(secondContext->makeCurrent());
    auto secondState = makeState(false);
    // Another EGL context keeps its own GL state: the switch sends nothing.
    startCallLog();
    GLState::makeCurrent(secondState.get(), false);
    EXPECT_TRUE(stopCallLog().empty());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The first context's height of 20 serves as a marker: seeing it here would mean that the
    // viewport had crossed over.
    EXPECT_NE(viewport[3], 20);

    const GLuint framebuffer = GLState::genFramebuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The texture filled in the first context is read through a framebuffer of the second, so
    // getting 40, 80, 120, 255 back shows that both contexts see the same object.
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    uint8_t read[4] = {};
    GLState::readPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 4), std::vector<uint8_t>(pixel, pixel + 4));
    EXPECT_EQ(secondState->framebuffer, framebuffer);
    EXPECT_EQ(firstState->framebuffer, 0u);

    ASSERT_TRUE(context_->makeCurrent());
    GLState::makeCurrent(firstState.get(), false);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[3], 20);
    GLState::deleteTexture(texture);
    // The record goes before the context it was made for, and the test then makes its own context
    // current again.
    secondState.reset();
    secondContext.reset();
    ASSERT_TRUE(context_->makeCurrent());
}

}  // namespace
}  // namespace larch::gltest
