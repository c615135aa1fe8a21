/*
 * Checks the record that GLState keeps of GL state against a real context. The tests call the
 * static GLState wrappers, which call GL and note the change in the record that GLState::current
 * points to, and then compare the record's fields, in places also GL's own answers or pixels, with
 * the expected values. A record needs initVertexAttribs before it can hold attribute state and
 * makeCurrent before the wrappers write to it; makeState does both. The fixture opens a fresh
 * context for each test, so GL starts from its defaults, while drawCallCount outlives a test and
 * has to be zeroed by hand.
 */
#include "engine/gl/gl_state.h"
#include "tests/engine/gl/gl_call_log.h"
#include "tests/engine/gl/gl_test_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace larch::gltest {
namespace {

// Passes coord on as a varying, so that it affects the output and stays an active attribute; a
// linker may drop an unused one, and InfoLogsAndActiveInfo expects to find both.
const char* const kStateTestVertexShader =
    "attribute vec4 position;\n"
    "attribute vec2 coord;\n"
    "varying vec2 v;\n"
    "void main() { v = coord; gl_Position = position; }\n";
// Adds v to the tint to keep the varying in use. DrawCallsAreCounted feeds no array to coord, so
// it reads GL's default (0, 0) and the colour is the tint alone.
const char* const kStateTestFragmentShader =
    "precision mediump float;\n"
    "uniform vec4 tint;\n"
    "varying vec2 v;\n"
    "void main() { gl_FragColor = tint + vec4(v, 0.0, 0.0); }\n";

// Returns the shader without looking at the compile status, because InfoLogsAndActiveInfo passes
// in source that must fail. The caller deletes the shader.
GLuint stateTestShader(GLenum type, const char* source) {
    GLuint shader = GLState::createShader(type);
    GLState::shaderSource(shader, 1, &source);
    GLState::compileShader(shader);
    return shader;
}

// Builds the program from the two sources above; the caller deletes it. A failed link is not
// reported here, so a test that depends on the link asks for GL_LINK_STATUS itself.
GLuint stateTestProgram() {
    GLuint program = GLState::createProgram();
    GLuint vs = stateTestShader(GL_VERTEX_SHADER, kStateTestVertexShader);
    GLuint fs = stateTestShader(GL_FRAGMENT_SHADER, kStateTestFragmentShader);
    GLState::attachShader(program, vs);
    GLState::attachShader(program, fs);
    // A bound location takes effect at the next link, so this has to come before linkProgram. The
    // draw test relies on position being attribute 0.
    GLState::bindAttribLocation(program, 0, "position");
    GLState::linkProgram(program);
    // GL only marks an attached shader for deletion and frees it once the program is gone, so the
    // program stays usable and the caller has one name to delete.
    GLState::deleteShader(vs);
    GLState::deleteShader(fs);
    return program;
}

TEST_F(GLStateTest, NewRecordHoldsGlDefaults) {
    GLState state;
    EXPECT_EQ(state.blendSrcRGB, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(state.blendSrcAlpha, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(state.blendDstRGB, static_cast<GLenum>(GL_ZERO));
    EXPECT_EQ(state.blendDstAlpha, static_cast<GLenum>(GL_ZERO));
    EXPECT_EQ(state.stencilFuncFront, static_cast<GLenum>(GL_ALWAYS));
    EXPECT_EQ(state.stencilFuncBack, static_cast<GLenum>(GL_ALWAYS));
    EXPECT_EQ(state.stencilRefFront, 0);
    EXPECT_EQ(state.stencilValueMaskBack, 0xFFFFFFFFu);
    EXPECT_EQ(state.stencilWriteMaskFront, 0xFFFFFFFFu);
    EXPECT_EQ(state.stencilPassBack, static_cast<GLenum>(GL_KEEP));
    EXPECT_EQ(state.colorMaskValue, (std::array<uint8_t, 4>{1, 1, 1, 1}));
    EXPECT_EQ(state.cullFaceMode, static_cast<GLenum>(GL_BACK));
    EXPECT_EQ(state.frontFaceMode, static_cast<GLenum>(GL_CCW));
    EXPECT_EQ(state.packAlignment, 4);
    EXPECT_EQ(state.unpackAlignment, 4);
    // GL refuses a negative width or height, so -1 cannot be mistaken for a box that was really
    // set.
    EXPECT_EQ(state.viewportBox[2], -1);
    EXPECT_EQ(state.viewportBox[3], -1);
    EXPECT_EQ(state.scissorBox[2], -1);
    EXPECT_EQ(state.scissorBox[3], -1);

    // The flags agree with what a fresh context reports: only dithering is on.
    const GLenum caps[] = {GL_BLEND,           GL_CULL_FACE,   GL_DEPTH_TEST,   GL_DITHER,
                           GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE,
                           GL_SCISSOR_TEST,    GL_STENCIL_TEST};
    for (GLenum cap : caps) {
        // A negative index means the capability has no slot. The assertion stops the test before
        // the cast to size_t would turn it into a huge index.
        const int index = GLState::capabilityIndex(cap);
        ASSERT_GE(index, 0);
        EXPECT_EQ(state.capabilities[static_cast<size_t>(index)] != 0, glIsEnabled(cap) == GL_TRUE) << cap;
        EXPECT_EQ(state.capabilities[static_cast<size_t>(index)] != 0, cap == GL_DITHER) << cap;
    }

    // The number of units depends on the implementation, so the expected size of the slot table is
    // asked of GL, not written down.
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    EXPECT_EQ(state.unitCount, units);
    EXPECT_EQ(state.unitTextures.size(), static_cast<size_t>(units));
    // Construction leaves the attribute table empty; initVertexAttribs sizes it from the limit GL
    // reports.
    EXPECT_EQ(state.vertexAttribCount, 0);
    EXPECT_TRUE(state.vertexAttribs.empty());

    state.initVertexAttribs();
    GLint attribs = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attribs);
    ASSERT_EQ(state.vertexAttribCount, attribs);
    ASSERT_EQ(state.vertexAttribs.size(), static_cast<size_t>(attribs));
    // Looks at the last entry, so a table filled only in part would be noticed.
    const GLVertexAttrib& attrib = state.vertexAttribs.back();
    EXPECT_EQ(attrib.enabled, 0);
    EXPECT_EQ(attrib.size, 4);
    EXPECT_EQ(attrib.type, static_cast<GLenum>(GL_FLOAT));
    EXPECT_EQ(attrib.stride, 0);
    EXPECT_EQ(attrib.pointer, nullptr);
}

TEST_F(GLStateTest, WrappersRecordWhatTheyChange) {
    auto state = makeState();
    // The call without separate factors sets RGB and alpha alike, so one call has to fill four
    // fields.
    GLState::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(state->blendSrcRGB, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(state->blendSrcAlpha, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(state->blendDstRGB, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(state->blendDstAlpha, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));

    // Without a face argument both faces change. The checks take one field from the front and two
    // from the back to cover both.
    GLState::stencilFunc(GL_LESS, 3, 0x0F);
    EXPECT_EQ(state->stencilFuncBack, static_cast<GLenum>(GL_LESS));
    EXPECT_EQ(state->stencilRefFront, 3);
    EXPECT_EQ(state->stencilValueMaskBack, 0x0Fu);

    GLState::stencilMaskSeparate(GL_BACK, 0x33);
    EXPECT_EQ(state->stencilWriteMaskBack, 0x33u);
    EXPECT_EQ(state->stencilWriteMaskFront, 0xFFFFFFFFu);
    // A face that is none of front, back or both reaches GL (which refuses it) and is not recorded.
    GLState::stencilMaskSeparate(GL_CCW, 0x01);
    // Reading the error also clears it, so it cannot be taken for the result of a later call.
    EXPECT_EQ(GLState::getError(), static_cast<GLenum>(GL_INVALID_ENUM));
    EXPECT_EQ(state->stencilWriteMaskBack, 0x33u);
    EXPECT_EQ(state->stencilWriteMaskFront, 0xFFFFFFFFu);

    // The arguments after the face are stencil fail, depth fail and pass, so GL_INCR is the
    // depth-fail action. The back face keeps its default.
    GLState::stencilOpSeparate(GL_FRONT, GL_ZERO, GL_INCR, GL_DECR);
    EXPECT_EQ(state->stencilDepthFailFront, static_cast<GLenum>(GL_INCR));
    EXPECT_EQ(state->stencilDepthFailBack, static_cast<GLenum>(GL_KEEP));
    // The record methods are called directly here with a face that matches neither side. The front
    // function stays at the GL_LESS set above and the back fail action at GL_KEEP.
    state->recordStencilFuncSeparate(GL_NONE, GL_NEVER, 9, 9);
    state->recordStencilOpSeparate(GL_NONE, GL_ZERO, GL_ZERO, GL_ZERO);
    EXPECT_EQ(state->stencilFuncFront, static_cast<GLenum>(GL_LESS));
    EXPECT_EQ(state->stencilFailBack, static_cast<GLenum>(GL_KEEP));

    // Capabilities outside the nine are passed to GL but not recorded.
    const auto before = state->capabilities;
    // GL_TEXTURE_2D is no capability in ES 2.0. The whole array is compared, so a write to a wrong
    // slot would show as well.
    state->recordEnable(GL_TEXTURE_2D);
    EXPECT_EQ(state->capabilities, before);

    GLState::activeTexture(GL_TEXTURE3);
    // The record holds the unit as an index counted from GL_TEXTURE0, not as the enum, so that it
    // can select a slot.
    EXPECT_EQ(state->activeUnit, 3);
    GLState::bindBuffer(GL_ARRAY_BUFFER + 100, 5);  // an unknown target records nothing
    EXPECT_EQ(state->arrayBuffer, 0u);
    EXPECT_EQ(state->elementArrayBuffer, 0u);
    // Takes the error raised by the unknown buffer target; the direct glGetError then shows that
    // nothing else was left behind.
    GLState::getError();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// GL resets a binding to 0 when the bound buffer is deleted, and the record has to follow without
// touching the other target.
TEST_F(GLStateTest, DeleteBufferClearsOnlyMatchingBindings) {
    auto state = makeState();
    const GLuint bound = GLState::genBuffer();
    const GLuint element = GLState::genBuffer();
    const GLuint loose = GLState::genBuffer();
    ASSERT_NE(bound, 0u);
    GLState::bindBuffer(GL_ARRAY_BUFFER, bound);
    GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, element);

    // This buffer was generated but not bound, so neither field may change.
    GLState::deleteBuffer(loose);
    EXPECT_EQ(state->arrayBuffer, bound);
    EXPECT_EQ(state->elementArrayBuffer, element);

    GLState::deleteBuffer(bound);
    EXPECT_EQ(state->arrayBuffer, 0u);
    EXPECT_EQ(state->elementArrayBuffer, element);
    // Starts at -1 so that a query that wrote nothing could not pass for a binding of 0.
    GLint glBound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &glBound);
    EXPECT_EQ(glBound, 0);
    GLState::deleteBuffer(element);
    EXPECT_EQ(state->elementArrayBuffer, 0u);
}

TEST_F(GLStateTest, AttributeIndicesBeyondTheTableAreNotRecorded) {
    // This record skips makeState and so has no attribute table, which leaves even index 0 out of
    // range.
    GLState early;
    GLState::makeCurrent(&early, false);
    GLState::enableVertexAttribArray(0);  // no table yet
    EXPECT_TRUE(early.vertexAttribs.empty());
    // Undoes the enable straight in GL, so the second half starts with attribute 0 off again.
    glDisableVertexAttribArray(0);

    auto state = makeState();
    // The first index past the table: with 16 attributes the valid ones are 0 to 15 and this is
    // 16.
    const GLuint beyond = static_cast<GLuint>(state->vertexAttribCount);
    GLState::enableVertexAttribArray(beyond);
    GLState::vertexAttribPointer(beyond, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    // Both calls above are refused with the same error. GL holds it until it is read, so one
    // getError covers the two.
    EXPECT_EQ(GLState::getError(), static_cast<GLenum>(GL_INVALID_VALUE));
    EXPECT_EQ(state->vertexAttribs.size(), static_cast<size_t>(state->vertexAttribCount));

    // With no array buffer bound, GL takes the pointer as a client address and keeps just that
    // address; static storage keeps it valid after the test body ends.
    static const float kData[4] = {};
    GLState::vertexAttribPointer(1, 2, GL_SHORT, GL_TRUE, 12, kData);
    GLState::enableVertexAttribArray(1);
    const GLVertexAttrib& attrib = state->vertexAttribs[1];
    EXPECT_EQ(attrib.enabled, 1);
    EXPECT_EQ(attrib.size, 2);
    EXPECT_EQ(attrib.type, static_cast<GLenum>(GL_SHORT));
    EXPECT_EQ(attrib.normalized, 1);
    EXPECT_EQ(attrib.stride, 12);
    EXPECT_EQ(attrib.pointer, kData);
    GLState::disableVertexAttribArray(1);
    EXPECT_EQ(state->vertexAttribs[1].enabled, 0);
    EXPECT_EQ(state->vertexAttribs[1].size, 2) << "disabling keeps the pointer state";
}

// With a null destination the wrapper has to return before it reaches GL, which the empty call log
// shows. The second half proves that the log does catch the call when there is a buffer.
TEST_F(GLStateTest, ReadPixelsWithoutBufferMakesNoCall) {
    auto state = makeState();
    startCallLog();
    GLState::readPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_TRUE(stopCallLog().empty());

    uint8_t pixel[4] = {};
    startCallLog();
    GLState::readPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(stopCallLog(), std::vector<std::string>{glCall("glReadPixels", {0, 0, 1, 1})});
}

TEST_F(GLStateTest, DrawCallsAreCounted) {
    auto state = makeState();
    const GLuint framebuffer = GLState::genFramebuffer();
    const GLuint renderbuffer = GLState::genRenderbuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLState::bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // GL_RGBA4 is a colour format that ES 2.0 requires for renderbuffers. Its 4 bits hold 0 and
    // full intensity exactly (15 * 17 = 255), so the pixel checks below need no tolerance.
    GLState::renderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 4, 4);
    GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLState::viewport(0, 0, 4, 4);

    const GLuint program = stateTestProgram();
    // Uniform calls write to the program in use, so this has to precede uniform4fv.
    GLState::useProgram(program);
    const GLfloat tint[4] = {0, 0, 1, 1};
    GLState::uniform4fv(GLState::getUniformLocation(program, "tint"), 1, tint);
    // One oversized triangle covers the whole target: its long edge runs from (3, -1) to (-1, 3)
    // and passes through the corner (1, 1).
    static const GLfloat kTriangle[] = {-1, -1, 3, -1, -1, 3};
    const GLuint buffer = GLState::genBuffer();
    GLState::bindBuffer(GL_ARRAY_BUFFER, buffer);
    GLState::bufferData(GL_ARRAY_BUFFER, sizeof kTriangle, kTriangle, GL_STATIC_DRAW);
    // With an array buffer bound, nullptr means offset 0 in it, and a stride of 0 means tightly
    // packed pairs of floats. The buffer therefore has to be bound first.
    GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    GLState::enableVertexAttribArray(0);
    static const GLushort kIndices[] = {0, 1, 2};
    const GLuint indices = GLState::genBuffer();
    GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    GLState::bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kIndices, kIndices, GL_STATIC_DRAW);

    // The counter is global, so it is zeroed before counting and again at the end, which keeps
    // these two draws out of later counts.
    drawCallCount = 0;
    GLState::clearColor(1, 0, 0, 1);
    GLState::clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(drawCallCount, 0u) << "a clear is not a draw call";
    GLState::drawArrays(GL_TRIANGLES, 0, 3);
    GLState::drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    EXPECT_EQ(drawCallCount, 2u);
    EXPECT_EQ(GLState::getError(), static_cast<GLenum>(GL_NO_ERROR));

    uint8_t pixel[4] = {};
    GLState::readPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // The clear left red at 255; the tint (0, 0, 1, 1) replaces it with 0 and sets blue to 255.
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[2], 255) << "the triangle covered the cleared red";

    GLState::deleteProgram(program);
    GLState::deleteBuffer(buffer);
    GLState::deleteBuffer(indices);
    drawCallCount = 0;
}

TEST_F(GLStateTest, InfoLogsAndActiveInfo) {
    auto state = makeState();
    GLActiveInfo info;
    // Program 0 does not exist, so the query has to report failure.
    EXPECT_FALSE(GLState::getActiveAttrib(0, 0, info));

    const char* broken = "void main() { gl_Position = undefinedThing; }";
    const GLuint shader = stateTestShader(GL_VERTEX_SHADER, broken);
    GLint compiled = 1;
    GLState::getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    EXPECT_EQ(compiled, 0);
    const std::string log = GLState::getShaderInfoLog(shader);
    EXPECT_FALSE(log.empty());
    // The length GL gives for a log includes the closing null character, which must not end up
    // inside the string.
    EXPECT_EQ(log.find('\0'), std::string::npos) << "cut to the length GL reports";
    GLState::deleteShader(shader);

    const GLuint fresh = GLState::createProgram();
    // A program that was never linked has no log, so this covers a reported length of 0.
    EXPECT_EQ(GLState::getProgramInfoLog(fresh), "");
    GLState::deleteProgram(fresh);

    const GLuint program = stateTestProgram();
    GLint linked = 0;
    GLState::getProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE) << GLState::getProgramInfoLog(program);

    std::vector<std::string> attribs;
    // Counts up until the query fails: 0 and 1 succeed and 2 ends the loop. Using one info object
    // throughout lets the check below see what the failed call did to it.
    for (GLuint i = 0; GLState::getActiveAttrib(program, i, info); ++i) {
        attribs.push_back(info.name);
        EXPECT_EQ(info.size, 1);
    }
    // GL does not fix the order in which attributes are listed, so the names are sorted before
    // comparing.
    std::sort(attribs.begin(), attribs.end());
    EXPECT_EQ(attribs, (std::vector<std::string>{"coord", "position"}));
    EXPECT_TRUE(info.name.empty()) << "the failed call past the last index empties the name";
    // The query that ended the loop left an error in GL; reading it clears the flag.
    GLState::getError();

    ASSERT_TRUE(GLState::getActiveUniform(program, 0, info));
    EXPECT_EQ(info.name, "tint");
    EXPECT_EQ(info.type, static_cast<GLenum>(GL_FLOAT_VEC4));
    EXPECT_FALSE(GLState::getActiveUniform(program, 5, info));
    GLState::getError();
    GLState::deleteProgram(program);
}

// A texture record stand-in that reports its destruction.
class SlotTexture : public ScriptObject {
public:
    // The counter belongs to the test and has to outlive the texture, whose destructor writes to
    // it.
    explicit SlotTexture(int* destroyed) : destroyed_(destroyed) {}
    ~SlotTexture() override { ++*destroyed_; }

private:
    int* destroyed_;
};

TEST_F(GLStateTest, UnitSlotsCountTheirTextures) {
    auto state = makeState();
    int destroyed = 0;
    auto* texture = new SlotTexture(&destroyed);  // refCount 1: the test's own reference

    // The slot takes a reference of its own, so the count goes from 1 to 2.
    state->setUnitTexture(GL_TEXTURE_2D, texture);
    EXPECT_EQ(texture->refCount(), 2);
    state->setUnitTexture(GL_TEXTURE_2D, texture);
    EXPECT_EQ(texture->refCount(), 2) << "storing it again changes nothing";
    state->setUnitTexture(GL_RENDERBUFFER, texture);
    EXPECT_EQ(texture->refCount(), 2) << "not a texture target";

    GLState::activeTexture(GL_TEXTURE2);
    // Unit 2 now holds the texture in two slots, one per target, and unit 0 still has its own: 1 +
    // 3 = 4.
    state->setUnitTexture(GL_TEXTURE_CUBE_MAP, texture);
    state->setUnitTexture(GLState::kTexture2DArray, texture);
    EXPECT_EQ(texture->refCount(), 4);
    EXPECT_EQ(state->unitTexture(0, GL_TEXTURE_2D), texture);
    EXPECT_EQ(state->unitTexture(2, GL_TEXTURE_CUBE_MAP), texture);
    EXPECT_EQ(state->unitTexture(2, GL_TEXTURE_2D), nullptr);

    // Replacing by another retains the new one first and releases the old.
    auto* other = new SlotTexture(&destroyed);
    state->setUnitTexture(GL_TEXTURE_CUBE_MAP, other);
    EXPECT_EQ(texture->refCount(), 3);
    EXPECT_EQ(other->refCount(), 2);

    // Gives up the test's own reference, going from 3 to 2. The 2D slot of unit 0 and the array
    // slot of unit 2 keep the texture alive until forgetTexture empties them, after which the
    // pointer must not be followed.
    texture->release();
    EXPECT_EQ(destroyed, 0);
    state->forgetTexture(texture);  // held on two units
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(state->unitTexture(0, GL_TEXTURE_2D), nullptr);
    EXPECT_EQ(state->unitTexture(2, GLState::kTexture2DArray), nullptr);
    EXPECT_EQ(state->unitTexture(2, GL_TEXTURE_CUBE_MAP), other);

    // A unit GL would refuse has no slot; nothing is stored.
    state->activeUnit = state->unitCount;
    state->setUnitTexture(GL_TEXTURE_2D, other);
    EXPECT_EQ(other->refCount(), 2);

    // The cube map slot of unit 2 now holds the last reference, so destroying the record also
    // destroys this texture.
    other->release();
    state.reset();  // the record's slots let go of what they hold
    EXPECT_EQ(destroyed, 2);
}

TEST_F(GLStateTest, FramebufferGuardRestoresTheContextsFramebuffer) {
    auto contextState = makeState(false);
    // The name goes into the field without being bound, so GL is still on another framebuffer and
    // the guard has something to restore.
    contextState->framebuffer = GLState::genFramebuffer();
    auto state = makeState();
    const GLuint other = GLState::genFramebuffer();
    int reapplied = 0;
    {
        // The guard takes the framebuffer from the record it is given, not from the current one.
        // The callback waits until the guard goes out of scope and then runs once.
        GLFramebufferGuard guard(*contextState, [&] { ++reapplied; });
        GLState::bindFramebuffer(GL_FRAMEBUFFER, other);
        EXPECT_EQ(reapplied, 0);
    }
    EXPECT_EQ(reapplied, 1);
    // The restored binding has to show in the current record as well as in GL, or the two would
    // disagree from here on.
    EXPECT_EQ(state->framebuffer, contextState->framebuffer);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), contextState->framebuffer);
}

TEST_F(GLStateTest, DestroyedCurrentRecordIsNoLongerCurrent) {
    auto state = makeState();
    EXPECT_EQ(GLState::current, state.get());
    // Destroying the record has to clear GLState::current; otherwise the next wrapper would write
    // into freed memory.
    state.reset();
    EXPECT_EQ(GLState::current, nullptr);
    GLState::viewport(0, 0, 2, 2);  // with no record current only GL is called
    EXPECT_EQ(GLState::getError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace larch::gltest
