// The GL state scope: for each item, what GL reports after the scope equals what it reported
// before for that item and only that item, and the record agrees with GL throughout.
#include "engine/core/logger.h"
#include "engine/gl/gl_program.h"
#include "engine/gl/gl_state_scope.h"
#include "tests/engine/gl/gl_state_check.h"
#include "tests/engine/gl/gl_test_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace larch::gltest {
namespace {

using Item = GLStateScope::Item;
// Owner of the attribute keys: restored when the scope names attributes.
constexpr int kScopeAttributes = -1;

// One value GL reports, and the scope items that put it back.
struct ScopeValue {
    std::string name;
    int64_t value;
    // Any one of these in the scope is enough to expect the old value back. Holds Item values or
    // kScopeAttributes, whose -1 cannot be mistaken for an item, as the tests count items from 0.
    std::vector<int> restoredBy;
};

// Fits names that GL answers with one integer. A box or colour has four parts and would overrun
// `value`, so those are read into arrays below.
GLint scopeGL(GLenum pname) {
    GLint value = 0;
    glGetIntegerv(pname, &value);
    return value;
}

// Everything the scope's items cover, as GL reports it.
std::vector<ScopeValue> scopeSnapshot() {
    std::vector<ScopeValue> out;
    auto add = [&out](std::string name, int64_t value, std::initializer_list<int> by) {
        out.push_back({std::move(name), value, by});
    };
    // Reading unit 0's texture means making unit 0 active, so the active unit is read first and
    // put back after. The detour is raw GL and the record does not hear of it; leaving unit 0
    // active would make GL disagree with the record.
    const GLint unit = scopeGL(GL_ACTIVE_TEXTURE);
    // A scope over the unit 0 texture alone is also expected to leave the active unit as it found
    // it, hence two items.
    add("active texture", unit, {GLStateScope::ActiveTexture, GLStateScope::Texture0});
    glActiveTexture(GL_TEXTURE0);
    add("unit 0 texture", scopeGL(GL_TEXTURE_BINDING_2D), {GLStateScope::Texture0});
    glActiveTexture(static_cast<GLenum>(unit));
    // GL takes an attribute's buffer from this binding at the time of the pointer call, so putting
    // attributes back goes through it, and a scope that names attributes is expected to return it
    // as well.
    add("array buffer", scopeGL(GL_ARRAY_BUFFER_BINDING), {GLStateScope::ArrayBuffer, kScopeAttributes});
    add("element array buffer", scopeGL(GL_ELEMENT_ARRAY_BUFFER_BINDING), {GLStateScope::ElementArrayBuffer});
    add("framebuffer", scopeGL(GL_FRAMEBUFFER_BINDING), {GLStateScope::Framebuffer});
    add("renderbuffer", scopeGL(GL_RENDERBUFFER_BINDING), {GLStateScope::Renderbuffer});
    add("program", scopeGL(GL_CURRENT_PROGRAM), {GLStateScope::Program});
    add("blend", glIsEnabled(GL_BLEND), {GLStateScope::Blend});
    for (GLenum pname : {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA})
        add("blend factor " + std::to_string(pname), scopeGL(pname), {GLStateScope::Blend});
    add("cull face", glIsEnabled(GL_CULL_FACE), {GLStateScope::CullFace});
    add("cull face mode", scopeGL(GL_CULL_FACE_MODE), {GLStateScope::CullFace});
    add("front face", scopeGL(GL_FRONT_FACE), {GLStateScope::CullFace});
    add("depth test", glIsEnabled(GL_DEPTH_TEST), {GLStateScope::DepthTest});
    add("stencil test", glIsEnabled(GL_STENCIL_TEST), {GLStateScope::StencilTest});
    for (GLenum pname :
         {GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK, GL_STENCIL_WRITEMASK, GL_STENCIL_FAIL,
          GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS, GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_REF,
          GL_STENCIL_BACK_VALUE_MASK, GL_STENCIL_BACK_WRITEMASK, GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL,
          GL_STENCIL_BACK_PASS_DEPTH_PASS}) {
        // Masks: the 8 bits the targets have.
        const bool mask = pname == GL_STENCIL_VALUE_MASK || pname == GL_STENCIL_WRITEMASK ||
                          pname == GL_STENCIL_BACK_VALUE_MASK || pname == GL_STENCIL_BACK_WRITEMASK;
        // A mask is compared by its low 8 bits: all ones, which GL may report as -1, becomes 255,
        // while 0x0F and 0xF0 still differ.
        add("stencil " + std::to_string(pname), mask ? scopeGL(pname) & 0xFF : scopeGL(pname),
            {GLStateScope::StencilTest});
    }
    add("scissor test", glIsEnabled(GL_SCISSOR_TEST), {GLStateScope::ScissorTest});
    std::array<GLint, 4> box{};
    glGetIntegerv(GL_SCISSOR_BOX, box.data());
    for (size_t i = 0; i < 4; ++i) add("scissor " + std::to_string(i), box[i], {GLStateScope::ScissorTest});
    glGetIntegerv(GL_VIEWPORT, box.data());
    for (size_t i = 0; i < 4; ++i) add("viewport " + std::to_string(i), box[i], {GLStateScope::Viewport});
    std::array<GLfloat, 4> clear{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    // The floats become integers in thousandths: 0.25 gives 250 and 0.5 gives 500, so the values
    // the tests use stay distinct.
    for (size_t i = 0; i < 4; ++i)
        add("clear colour " + std::to_string(i), static_cast<int64_t>(clear[i] * 1000), {GLStateScope::ClearColor});
    std::array<GLboolean, 4> mask{};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask.data());
    for (size_t i = 0; i < 4; ++i) add("colour mask " + std::to_string(i), mask[i], {GLStateScope::ColorMask});
    for (GLuint index : {0u, 1u}) {
        const std::string name = "attribute " + std::to_string(index) + " ";
        for (GLenum pname : {GL_VERTEX_ATTRIB_ARRAY_ENABLED, GL_VERTEX_ATTRIB_ARRAY_SIZE, GL_VERTEX_ATTRIB_ARRAY_TYPE,
                             GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, GL_VERTEX_ATTRIB_ARRAY_STRIDE,
                             GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING}) {
            // The buffer asked for here is the one captured by the attribute's last pointer call,
            // which can differ from the present array buffer: after the disturbance it is
            // buffers[1] while spareBuffer is bound.
            GLint value = 0;
            glGetVertexAttribiv(index, pname, &value);
            add(name + std::to_string(pname), value, {kScopeAttributes});
        }
        void* pointer = nullptr;
        glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        add(name + "pointer", reinterpret_cast<intptr_t>(pointer), {kScopeAttributes});
    }
    // The entries come in the same order on every call, which lets the test match two snapshots by
    // index.
    return out;
}

// Two of each object the state binds; both framebuffers complete with 8 stencil bits, so that
// GL reports stencil references unclamped.
struct ScopeObjects {
    std::array<GLuint, 2> textures{}, buffers{}, framebuffers{}, renderbuffers{};
    // Bound on unit 2 in the base state. Its target differs from that of the 2D textures, so the
    // record's last target shows which bind came last.
    GLuint cube = 0;
    // A third buffer: attribute 1 uses it in the base state, and the disturbance leaves it as the
    // array buffer, so the present binding and an attribute's own buffer can differ.
    GLuint spareBuffer = 0;
    std::vector<GLuint> stencils;
    std::vector<GLProgram> programs;

    ScopeObjects() {
        for (size_t i = 0; i < 2; ++i) {
            textures[i] = GLState::genTexture();
            buffers[i] = GLState::genBuffer();
            framebuffers[i] = GLState::genFramebuffer();
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
            renderbuffers[i] = GLState::genRenderbuffer();
            glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[i]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 4, 4);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[i]);
            GLuint stencil = GLState::genRenderbuffer();
            glBindRenderbuffer(GL_RENDERBUFFER, stencil);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, 4, 4);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
            stencils.push_back(stencil);
            EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
            // Both programs have the same source; it is their names that must differ for a change
            // of current program to show.
            programs.push_back(GLProgramBuilder("ScopeTest")
                                   .vertex("attribute vec4 p; void main() { gl_Position = p; }")
                                   .fragment("precision mediump float; void main() { gl_FragColor = vec4(1.0); }")
                                   .build());
            EXPECT_TRUE(programs.back());
        }
        cube = GLState::genTexture();
        spareBuffer = GLState::genBuffer();
        // The binds above bypassed the record, so GL goes back to 0 here, the value a new record
        // has for both bindings.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    ~ScopeObjects() {
        glDeleteTextures(2, textures.data());
        glDeleteTextures(1, &cube);
        glDeleteBuffers(2, buffers.data());
        glDeleteBuffers(1, &spareBuffer);
        glDeleteFramebuffers(2, framebuffers.data());
        glDeleteRenderbuffers(2, renderbuffers.data());
        glDeleteRenderbuffers(static_cast<GLsizei>(stencils.size()), stencils.data());
    }
};

// The state a scope starts from, set through the wrappers. The last texture bind is on unit 2.
void scopeBaseState(const ScopeObjects& o) {
    // Unit 0 gets its texture first, then unit 2 becomes active and stays so; a scope that
    // returned to GL's default unit instead of the saved one would be caught.
    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindTexture(GL_TEXTURE_2D, o.textures[0]);
    GLState::activeTexture(GL_TEXTURE2);
    GLState::bindTexture(GL_TEXTURE_CUBE_MAP, o.cube);
    GLState::bindBuffer(GL_ARRAY_BUFFER, o.spareBuffer);
    GLState::vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 8, nullptr);
    GLState::disableVertexAttribArray(1);
    GLState::bindBuffer(GL_ARRAY_BUFFER, o.buffers[0]);
    GLState::vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, reinterpret_cast<const void*>(4));
    GLState::enableVertexAttribArray(0);
    GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.buffers[1]);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, o.framebuffers[0]);
    GLState::bindRenderbuffer(GL_RENDERBUFFER, o.renderbuffers[0]);
    GLState::useProgram(o.programs[0].name());
    GLState::enable(GL_BLEND);
    GLState::blendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    GLState::enable(GL_CULL_FACE);
    GLState::cullFace(GL_FRONT);
    GLState::frontFace(GL_CW);
    GLState::enable(GL_DEPTH_TEST);
    GLState::enable(GL_STENCIL_TEST);
    GLState::stencilFunc(GL_LESS, 3, 0x0F);
    GLState::stencilOpSeparate(GL_BACK, GL_INCR, GL_DECR, GL_INVERT);
    GLState::stencilOpSeparate(GL_FRONT, GL_REPLACE, GL_KEEP, GL_ZERO);
    GLState::stencilMaskSeparate(GL_FRONT, 0x33);
    GLState::stencilMaskSeparate(GL_BACK, 0x3C);
    GLState::enable(GL_SCISSOR_TEST);
    GLState::scissor(1, 2, 3, 4);
    GLState::viewport(5, 6, 70, 80);
    GLState::clearColor(0.25f, 0.5f, 0.75f, 1.0f);
    GLState::colorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
}

// Changes every value the snapshot holds, through the wrappers, as drawing code would. The last
// texture bind is on unit 0.
void scopeDisturb(const ScopeObjects& o) {
    GLState::bindBuffer(GL_ARRAY_BUFFER, o.buffers[1]);
    GLState::vertexAttribPointer(0, 2, GL_SHORT, GL_TRUE, 16, reinterpret_cast<const void*>(8));
    GLState::disableVertexAttribArray(0);
    // Nothing is drawn, so an offset of 2 for floats does not matter. The values just have to
    // differ from the base state: size 4 to 2, stride 8 to 4, offset 0 to 2.
    GLState::vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4, reinterpret_cast<const void*>(2));
    GLState::enableVertexAttribArray(1);
    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindTexture(GL_TEXTURE_2D, o.textures[1]);
    // Unit 5 becomes active without a bind on it, so the active unit differs from the base state's
    // 2 while the last recorded bind stays on unit 0.
    GLState::activeTexture(GL_TEXTURE5);
    GLState::bindBuffer(GL_ARRAY_BUFFER, o.spareBuffer);
    GLState::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.buffers[0]);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, o.framebuffers[1]);
    GLState::bindRenderbuffer(GL_RENDERBUFFER, o.renderbuffers[1]);
    GLState::useProgram(o.programs[1].name());
    GLState::disable(GL_BLEND);
    GLState::blendFuncSeparate(GL_ONE, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR);
    GLState::disable(GL_CULL_FACE);
    GLState::cullFace(GL_BACK);
    GLState::frontFace(GL_CCW);
    GLState::disable(GL_DEPTH_TEST);
    GLState::disable(GL_STENCIL_TEST);
    GLState::stencilFunc(GL_GREATER, 7, 0xF0);
    GLState::stencilOp(GL_ZERO, GL_REPLACE, GL_INCR_WRAP);
    GLState::stencilMask(0xCC);
    GLState::disable(GL_SCISSOR_TEST);
    GLState::scissor(9, 8, 7, 6);
    GLState::viewport(0, 1, 11, 12);
    GLState::clearColor(1.0f, 0.0f, 0.0f, 0.5f);
    GLState::colorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
}

struct ScopeCase {
    const char* name;
    std::vector<Item> items;
    // Either empty or both 0 and 1 in the cases below. scopeRestores takes a non-empty list to
    // cover both attributes in the snapshot, so a case naming just one would need a finer check.
    std::vector<GLuint> attributes;
};

// One match is enough. For the array buffer, listed under ArrayBuffer and the attributes, a case
// with attributes {0, 1} and no items gives true, and one with just Blend gives false. With
// neither items nor attributes the answer is false for any value.
bool scopeRestores(const ScopeCase& c, const ScopeValue& value) {
    for (int by : value.restoredBy) {
        if (by == kScopeAttributes && !c.attributes.empty()) return true;
        for (Item item : c.items)
            if (by == item) return true;
    }
    return false;
}

TEST_F(GLStateTest, ScopePutsBackExactlyItsItemsInGLAndInTheRecord) {
    std::vector<ScopeCase> cases;
    // In the order of the Item values, since the loop below pairs them by index. There are 15
    // labels; a new item needs one here, or names[i] reads past the end.
    const char* names[] = {"blend",   "cull face",   "depth test",  "stencil test", "scissor test",
                           "viewport", "clear colour", "colour mask", "program",      "array buffer",
                           "element array buffer", "framebuffer", "renderbuffer", "active texture", "texture 0"};
    for (int i = 0; i < GLStateScope::kItemCount; ++i) cases.push_back({names[i], {static_cast<Item>(i)}, {}});
    cases.push_back({"attributes", {}, {0, 1}});
    std::vector<Item> everything;
    for (int i = 0; i < GLStateScope::kItemCount; ++i) everything.push_back(static_cast<Item>(i));
    cases.push_back({"everything", everything, {0, 1}});
    cases.push_back({"nothing", {}, {}});

    auto state = makeState();
    ScopeObjects objects;
    for (const ScopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        scopeBaseState(objects);
        const std::vector<ScopeValue> before = scopeSnapshot();
        std::vector<ScopeValue> disturbed;
        {
            // The scope saves on construction and puts back when this block closes, so the
            // disturbed snapshot is taken inside and the final one outside.
            const GLStateScope scope(*state, c.items, c.attributes);
            scopeDisturb(objects);
            disturbed = scopeSnapshot();
        }
        const std::vector<ScopeValue> after = scopeSnapshot();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            // If a value had not changed, putting it back and leaving it alone would look the
            // same, and the comparison below would prove nothing.
            ASSERT_NE(disturbed[i].value, before[i].value) << before[i].name << ": the disturbance must change it";
            // In the blend case, blend goes from 1 to 0 and must be 1 again, while cull face goes
            // from 1 to 0 and must stay 0. Restoring too much fails just as restoring too little
            // does.
            const int64_t expected = scopeRestores(c, after[i]) ? before[i].value : disturbed[i].value;
            EXPECT_EQ(after[i].value, expected) << after[i].name;
        }
        // The record's last texture bind: put back (made on unit 2) with unit 0's texture, else
        // the disturbance's (on unit 0).
        const bool texture0 = scopeRestores(c, {"", 0, {GLStateScope::Texture0}});
        EXPECT_EQ(state->textureTarget, static_cast<GLenum>(texture0 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D));
        const std::vector<std::string> differences = syncDifferences(*state, {texture0 ? 2 : 0, false});
        EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(GLStateTest, ScopeTakesFromGLWhatTheRecordDoesNotKnow) {
    auto state = makeState();
    // Set behind the record's back: the record's boxes are unknown.
    glViewport(3, 4, 5, 6);
    glScissor(7, 8, 9, 10);
    // A negative width marks a box the record has no value for. The test rests on that: were the
    // box known, the scope could save it without asking GL.
    ASSERT_LT(state->viewportBox[2], 0);
    {
        GLStateScope scope(*state, {GLStateScope::Viewport, GLStateScope::ScissorTest});
        GLState::viewport(0, 0, 1, 1);
        GLState::scissor(0, 0, 1, 1);
    }
    std::array<GLint, 4> box{};
    glGetIntegerv(GL_VIEWPORT, box.data());
    EXPECT_EQ(box, (std::array<GLint, 4>{3, 4, 5, 6}));
    EXPECT_EQ(state->viewportBox, box);
    glGetIntegerv(GL_SCISSOR_BOX, box.data());
    EXPECT_EQ(box, (std::array<GLint, 4>{7, 8, 9, 10}));
    EXPECT_EQ(state->scissorBox, box);
    EXPECT_TRUE(syncDifferences(*state, {}).empty());
}

TEST_F(GLStateTest, ScopeWhoseRecordIsNotCurrentSendsNothing) {
    std::vector<std::string> lines;
    // The observer holds `lines` by reference, so it has to be removed before the test returns.
    // Tag and text are joined with a bar to let one string match both.
    Logger::setObserver([&lines](std::string_view tag, std::string_view text) {
        lines.push_back(std::string(tag) + "|" + std::string(text));
    });
    auto logged = [&lines](const char* line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    auto state = makeState();
    GLState::viewport(1, 2, 3, 4);
    // Made without becoming current, so the wrappers go on writing to `state`.
    auto other = makeState(false);
    std::array<GLint, 4> box{};

    // No longer current at the end: the calls would reach another context.
    {
        GLStateScope scope(*state, {GLStateScope::Viewport});
        GLState::viewport(5, 6, 7, 8);
        // This switch sends nothing, so GL keeps 5, 6, 7, 8. The scope, which saved 1, 2, 3, 4,
        // then ends with another record current and must leave both GL and its own record alone.
        GLState::makeCurrent(other.get(), false);
    }
    glGetIntegerv(GL_VIEWPORT, box.data());
    EXPECT_EQ(box, (std::array<GLint, 4>{5, 6, 7, 8}));
    EXPECT_EQ(state->viewportBox, box);
    EXPECT_TRUE(logged("ERROR|GLStateScope: the state record is no longer current; GL state not put back"));

    // Not current at the start: what it would save is not what GL holds.
    GLState::makeCurrent(state.get(), false);
    {
        GLStateScope scope(*other, {GLStateScope::Viewport});
        GLState::viewport(9, 10, 11, 12);
        // `other` is current by the time the scope ends, so a check made at the end alone would
        // pass; the scope has to remember that it failed at the start.
        GLState::makeCurrent(other.get(), false);
    }
    Logger::setObserver(nullptr);
    glGetIntegerv(GL_VIEWPORT, box.data());
    EXPECT_EQ(box, (std::array<GLint, 4>{9, 10, 11, 12}));
    EXPECT_TRUE(logged("ERROR|GLStateScope: the state record is not current; nothing will be put back"));
}

}  // namespace
}  // namespace larch::gltest
