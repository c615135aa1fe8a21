// WebGL object records on real GL: creation into the texture registry, a program's shader slots,
// deletion through a context (bindings, unit slots, registry) and stale or mistyped handles.
#include "engine/gl/webgl/webgl_objects.h"

#include "engine/gl/webgl/webgl_budget.h"

#include "tests/engine/gl/gl_call_log.h"
#include "tests/engine/gl/image_test_fixtures.h"
#include "tests/engine/gl/webgl/webgl_call_log.h"
#include "tests/engine/gl/webgl/webgl_test_support.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace larch {
namespace {

using webgltest::WebGLTest;

// Adds a registry lookup to the shared WebGL fixture, so the tests can ask whether the engine's
// image cache lists a texture record.
class WebGLObjectsTest : public WebGLTest {
protected:
    // Compares addresses and reads nothing from the texture, so it can also be asked about a
    // record that has already been destroyed. The cast to CachedTexture makes the comparison use
    // the same base pointer that the list stores.
    bool registered(const WebGLTexture* texture) const {
        const auto& list = engine->imageCache->textures();
        return std::find(list.begin(), list.end(), static_cast<const CachedTexture*>(texture)) != list.end();
    }
};

TEST_F(WebGLObjectsTest, CreatedTexturesAreRegisteredAndWrappedNamesAreNot) {
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(true);
    NativeRef<WebGLTexture> first = gl->createTexture();
    // The static create and the context's createTexture must both end in the registry; the two
    // lookups below check one texture from each route.
    NativeRef<WebGLTexture> second = WebGLTexture::create(*gl.get());
    EXPECT_NE(first->name, 0u);
    EXPECT_NE(first->name, second->name);
    // A count of one, held by the local reference, shows that the registry lists the record
    // without owning it. Were it an owner, dropping the last outside reference could never free
    // the texture.
    EXPECT_EQ(first->refCount(), 1);
    // A size of -1 marks a record that has been given no image yet; a wrapped name starts the same
    // way.
    EXPECT_EQ(first->width, -1);
    EXPECT_EQ(first->height, -1);
    EXPECT_TRUE(registered(first.get()));
    EXPECT_TRUE(registered(second.get()));

    // Building a record straight from a GL name skips registration. Two records now carry one
    // name, so this one has to give it up before it is dropped.
    NativeRef<WebGLTexture> wrapped = makeScriptObject<WebGLTexture>(first->name);
    EXPECT_EQ(wrapped->name, first->name);
    EXPECT_EQ(wrapped->width, -1);
    EXPECT_FALSE(registered(wrapped.get()));
    wrapped->name = 0;  // the GL texture belongs to `first`

    // A record leaves the registry when it goes, deleted or not.
    WebGLTexture* gone = second.get();
    // The raw pointer taken above serves purely as an address to look for once the record is gone.
    second = {};
    EXPECT_FALSE(registered(gone));

    NativeRef<WebGLShader> shader = gl->createShader(GL_FRAGMENT_SHADER);
    EXPECT_EQ(shader->shaderType, static_cast<GLenum>(GL_FRAGMENT_SHADER));
    EXPECT_TRUE(glIsShader(shader->name));
}

// Walks a program's two slots through filling, refusal, emptying and ownership. The return value
// says whether the slot changed, and a refusal must leave the current occupant in place.
TEST_F(WebGLObjectsTest, ShaderSlotsTakeOneShaderPerStage) {
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(true);
    NativeRef<WebGLProgram> program = gl->createProgram();
    NativeRef<WebGLShader> vertex = gl->createShader(GL_VERTEX_SHADER);
    NativeRef<WebGLShader> otherVertex = gl->createShader(GL_VERTEX_SHADER);
    NativeRef<WebGLShader> fragment = gl->createShader(GL_FRAGMENT_SHADER);

    EXPECT_TRUE(WebGLProgram::attachShader(program.get(), vertex.get()));
    // The vertex slot is already taken, so a second vertex shader is refused rather than swapped
    // in, while the fragment shader below still finds its own slot free.
    EXPECT_FALSE(WebGLProgram::attachShader(program.get(), otherVertex.get()));
    EXPECT_EQ(program->vertexShader(), vertex.get());
    EXPECT_TRUE(WebGLProgram::attachShader(program.get(), fragment.get()));
    EXPECT_FALSE(WebGLProgram::attachShader(program.get(), nullptr));

    // The stage matches but the shader is not the one in the slot, so nothing is detached.
    // Matching by stage alone would empty the slot here.
    EXPECT_FALSE(WebGLProgram::detachShader(program.get(), otherVertex.get()));
    EXPECT_EQ(program->vertexShader(), vertex.get());
    EXPECT_TRUE(WebGLProgram::detachShader(program.get(), vertex.get()));
    EXPECT_EQ(program->vertexShader(), nullptr);

    // A deleted shader (name 0) goes into no slot.
    gl->deleteShader(otherVertex.get());
    EXPECT_EQ(otherVertex->name, 0u);
    // The vertex slot was emptied above, so this refusal can come from the dead name alone and not
    // from an occupied slot.
    EXPECT_FALSE(WebGLProgram::attachShader(program.get(), otherVertex.get()));

    // A slot holds its shader: dropping every other reference leaves it valid.
    WebGLShader* held = fragment.get();
    fragment = {};
    EXPECT_EQ(program->fragmentShader(), held);
    // The one remaining reference is the slot's own, which is why the raw pointer may still be
    // read here.
    EXPECT_EQ(held->refCount(), 1);
    EXPECT_TRUE(glIsShader(held->name));
}

// The record's slots and GL are separate judges: a shader that does not fit the slots is logged as
// an error, yet the call is still passed on to GL.
TEST_F(WebGLObjectsTest, ContextLogsAMisfitShaderAndStillLetsGLDecide) {
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(true);
    NativeRef<WebGLProgram> program = gl->createProgram();
    NativeRef<WebGLShader> first = gl->createShader(GL_VERTEX_SHADER);
    NativeRef<WebGLShader> second = gl->createShader(GL_VERTEX_SHADER);
    // Fills the vertex slot before the log capture and call log start, so what they record comes
    // from the misfit shader.
    gl->attachShader(program.get(), first.get());

    testing::LogCapture log(LOG_DEBUG);
    webgltest::startCallLog();
    gl->attachShader(program.get(), second.get());
    // The second shader never got into the slot, so detaching it fails in the record as well and
    // logs its own error.
    gl->detachShader(program.get(), second.get());
    const std::vector<std::string> calls = webgltest::stopCallLog();
    EXPECT_TRUE(log.has("ERROR", "attachShader attachShader error"));
    EXPECT_TRUE(log.has("ERROR", "detachShader detachShader error"));
    // Looks for this one call among those recorded instead of comparing the whole list, so other
    // GL calls around it do not matter.
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        gltest::glCall("glAttachShader", {double(program->name), double(second->name)})),
              calls.end());
}

TEST_F(WebGLObjectsTest, DeletingTheBoundFramebufferRebindsTheDefaultOne) {
    engine->mode = 1;  // off the screen: no viewport goes to GL again on the rebind
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(false);
    NativeRef<WebGLFramebuffer> framebuffer = gl->createFramebuffer();
    gl->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    EXPECT_EQ(gl->boundFramebuffer.get(), framebuffer.get());
    // Two references: the local one and the context's boundFramebuffer. Deletion must drop the
    // second, bringing the count back to one.
    EXPECT_EQ(framebuffer->refCount(), 2);

    // Saved first, because deletion sets the record's name to 0 and the expected call needs the
    // old number.
    const GLuint name = framebuffer->name;
    webgltest::startCallLog();
    gl->deleteFramebuffer(framebuffer.get());
    const std::vector<std::string> calls = webgltest::stopCallLog();
    // The full list is compared, so both the order and the absence of further calls count: the
    // delete goes out first, then the context's default framebuffer is bound.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         gltest::glCall("glDeleteFramebuffers", {double(name)}),
                         gltest::glCall("glBindFramebuffer", {GL_FRAMEBUFFER, double(gl->defaultFramebuffer)})}));
    EXPECT_EQ(framebuffer->name, 0u);
    EXPECT_EQ(gl->boundFramebuffer.get(), nullptr);
    EXPECT_EQ(framebuffer->refCount(), 1);
    // The shadow state has to follow the rebind too; a stale value there would misreport which
    // framebuffer GL is drawing to.
    EXPECT_EQ(gl->glContext->state()->framebuffer, gl->defaultFramebuffer);

    // The last reference of a deleted record deletes nothing again.
    webgltest::startCallLog();
    framebuffer = {};
    EXPECT_TRUE(webgltest::stopCallLog().empty());
}

// One texture can sit in several unit slots, each with its own reference. Deletion has to search
// the units, not just the active one, or a slot would keep a dead record alive.
TEST_F(WebGLObjectsTest, DeletingATextureBoundOnTwoUnitsLetsGoOfBoth) {
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(true);
    NativeRef<WebGLTexture> texture = gl->createTexture();
    gl->activeTexture(GL_TEXTURE0);
    gl->bindTexture(GL_TEXTURE_2D, texture.get());
    gl->activeTexture(GL_TEXTURE1);
    gl->bindTexture(GL_TEXTURE_2D, texture.get());
    // One local reference plus one for each of the two units makes three; after the deletion just
    // the local one is left.
    EXPECT_EQ(texture->refCount(), 3);
    EXPECT_EQ(engine->imageCache->boundTexture(), texture.get());

    const GLuint name = texture->name;
    webgltest::startCallLog();
    gl->deleteTexture(texture.get());
    // A single GL call is expected, with no unbinding calls, since GL itself resets a deleted
    // texture's bindings in the current context. The slots below are therefore cleared in the
    // shadow state alone.
    EXPECT_EQ(webgltest::stopCallLog(), std::vector<std::string>{gltest::glCall("glDeleteTextures", {double(name)})});
    EXPECT_EQ(texture->name, 0u);
    EXPECT_EQ(texture->refCount(), 1);
    GLState* shadow = primary()->state();
    EXPECT_EQ(shadow->unitTexture(0, GL_TEXTURE_2D), nullptr);
    EXPECT_EQ(shadow->unitTexture(1, GL_TEXTURE_2D), nullptr);
    EXPECT_FALSE(registered(texture.get()));
    EXPECT_EQ(engine->imageCache->boundTexture(), nullptr);

    webgltest::startCallLog();
    texture = {};
    // The name is already 0, so destroying the record must not send a second delete, which could
    // hit a texture that has since been given the same number.
    EXPECT_TRUE(webgltest::stopCallLog().empty());
}

TEST_F(WebGLObjectsTest, TexturesHeldOnlyByAnOwnGLContextAreDeletedWithIt) {
    engine->mode = 1;
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(false);
    NativeRef<WebGLTexture> texture = gl->createTexture();
    gl->bindTexture(GL_TEXTURE_2D, texture.get());
    const GLuint name = texture->name;
    texture = {};  // the unit slot of the context's own GL context holds it now

    // Releasing the context ends its GL context, and with it the unit slot that holds the last
    // reference to the texture.
    gl = {};
    // glIsTexture needs a current context. Texture names are shared with the primary one, so a
    // false answer there means the texture is really gone and not just out of sight.
    primary()->makeCurrent();
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(WebGLObjectsTest, ALostContextsObjectsLetGoOfTheOnesOnlyTheyHeld) {
    // Programs hold the only references to their shaders (the page dropped them); losing the
    // context (one too many live) loses every object, and a program's shaders go with it.
    NativeRef<WebGLRenderingContext> first = offscreenContext(4, 4);
    std::vector<NativeRef<WebGLProgram>> programs;
    for (int i = 0; i < 8; ++i) programs.push_back(texturedProgram(*first.get()));
    // Puts one of the eight programs in use, so the loss is also tested on a program the context
    // itself refers to.
    first->useProgram(programs[0].get());
    std::vector<NativeRef<WebGLRenderingContext>> later;
    // These kMaxContexts contexts and the first one together make one more than may live, and the
    // oldest is the one that gives way.
    for (size_t i = 0; i < WebGLBudget::kMaxContexts; ++i) later.push_back(offscreenContext(4, 4));
    ASSERT_TRUE(first->isContextLost());
    for (const NativeRef<WebGLProgram>& program : programs) {
        EXPECT_EQ(program->glName(), 0u);
        EXPECT_FALSE(program->linked());
        // An emptied slot is what frees the shader, as the program held the last reference to it.
        EXPECT_EQ(program->vertexShader(), nullptr);
    }
    // The newest context must survive, which shows that the limit is met by losing an old context
    // and not by refusing the new one.
    EXPECT_FALSE(later.back()->isContextLost());
}

TEST_F(WebGLObjectsTest, DeletedObjectsResolveToNone) {
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(true);
    NativeRef<WebGLBuffer> buffer = gl->createBuffer();
    NativeRef<WebGLProgram> program = gl->createProgram();
    NativeRef<WebGLRenderbuffer> renderbuffer = gl->createRenderbuffer();
    NativeRef<WebGLTexture> texture = gl->createTexture();
    gl->bindBuffer(GL_ARRAY_BUFFER, buffer.get());
    gl->useProgram(program.get());
    gl->bindRenderbuffer(GL_RENDERBUFFER, renderbuffer.get());
    EXPECT_TRUE(gl->isBuffer(buffer.get()));
    EXPECT_TRUE(gl->isProgram(program.get()));

    gl->deleteBuffer(buffer.get());
    gl->deleteProgram(program.get());
    gl->deleteRenderbuffer(renderbuffer.get());
    gl->deleteTexture(texture.get());
    // Deleting an object also clears the context's own reference to it, so no later call can work
    // through a dead record.
    EXPECT_EQ(gl->boundArrayBuffer.get(), nullptr);
    EXPECT_EQ(gl->currentProgram.get(), nullptr);
    EXPECT_EQ(gl->boundRenderbuffer.get(), nullptr);
    EXPECT_FALSE(gl->isBuffer(buffer.get()));
    EXPECT_FALSE(gl->isProgram(program.get()));
    EXPECT_FALSE(gl->isRenderbuffer(renderbuffer.get()));
    EXPECT_FALSE(gl->isTexture(texture.get()));
    EXPECT_TRUE(gl->getParameter(GL_CURRENT_PROGRAM).object() == nullptr);

    // Using a dead handle binds nothing.
    gl->bindTexture(GL_TEXTURE_2D, texture.get());
    // Starts at -1 so that a 0 read afterwards must have come from GL and not from a query that
    // wrote nothing.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    gl->useProgram(program.get());
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(bound, 0);
    const ScriptValue status = gl->getProgramParameter(nullptr, GL_LINK_STATUS);
    // The answer for a missing program is a script null, meaning a value of object kind with no
    // object in it, rather than false or a number.
    EXPECT_EQ(status.kind(), kValueObject);
    EXPECT_EQ(status.object(), nullptr);
    EXPECT_EQ(gl->getAttribLocation(nullptr, "position"), -1);
}

// Script hands over plain ScriptObjects, so a record's kind is checked at run time. The cast
// yields null for a wrong kind, and null then takes the same path as passing no object.
TEST_F(WebGLObjectsTest, ARecordOfAnotherKindCountsAsNone) {
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(true);
    NativeRef<WebGLTexture> texture = gl->createTexture();
    NativeRef<WebGLProgram> program = gl->createProgram();
    ScriptObject* asSeenByScript = texture.get();
    EXPECT_EQ(asSeenByScript->as<WebGLProgram>(), nullptr);
    EXPECT_EQ(asSeenByScript->as<WebGLBuffer>(), nullptr);
    EXPECT_EQ(asSeenByScript->as<WebGLTexture>(), texture.get());
    EXPECT_EQ(static_cast<ScriptObject*>(program.get())->as<WebGLShader>(), nullptr);
    // Asking for a base type also succeeds: the object is a WebGLRenderingContext and is found as
    // a WebGLRenderingContextBase.
    EXPECT_EQ(static_cast<ScriptObject*>(gl.get())->as<WebGLRenderingContextBase>(), gl.get());

    gl->useProgram(program.get());
    // The texture comes out of the cast as null, so this call amounts to useProgram(null) and
    // leaves no program current.
    gl->useProgram(asSeenByScript->as<WebGLProgram>());
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(gl->currentProgram.get(), nullptr);
}

TEST_F(WebGLObjectsTest, RecordsDroppedWhileAnotherContextIsCurrentDeleteTheirNamesInTheirOwn) {
    // A collection drops records whatever is current (another engine context, or none outside the
    // engine's scope): each name is deleted in the GL context that made it, and what was current
    // stays current, state record and all. Framebuffer names are not even shared: another context
    // would delete one of its own under that number.
    using Made = std::pair<NativeRef<ScriptObject>, GLuint>;
    struct Kind {
        const char* deleteCall;
        std::function<Made(WebGLRenderingContextBase&)> make;
    };
    // The name is read before take() empties the typed reference. Adopting the taken pointer moves
    // that reference instead of adding one, so clearing the pair later really destroys the record.
    const auto made = [](auto record) {
        const GLuint name = record->name;
        return Made{NativeRef<ScriptObject>::adopt(record.take()), name};
    };
    const Kind kinds[] = {
        {"glDeleteBuffers", [&](WebGLRenderingContextBase& gl) { return made(gl.createBuffer()); }},
        {"glDeleteFramebuffers", [&](WebGLRenderingContextBase& gl) { return made(gl.createFramebuffer()); }},
        {"glDeleteProgram", [&](WebGLRenderingContextBase& gl) { return made(gl.createProgram()); }},
        {"glDeleteRenderbuffers", [&](WebGLRenderingContextBase& gl) { return made(gl.createRenderbuffer()); }},
        {"glDeleteShader", [&](WebGLRenderingContextBase& gl) { return made(gl.createShader(GL_VERTEX_SHADER)); }},
        {"glDeleteTextures", [&](WebGLRenderingContextBase& gl) { return made(gl.createTexture()); }},
    };
    const std::pair<const char*, std::function<void()>> elsewheres[] = {
        {"the primary context", [&] { primary()->makeCurrent(); }},
        {"no context", [&] {
             // The primary context is made current through the engine first and then cleared at
             // platform level. The engine's own record therefore still names the primary one while
             // the platform has none, and both views must survive the drop.
             primary()->makeCurrent();
             platform::GLContextHandle::clearCurrent();
         }},
    };
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    ASSERT_TRUE(gl->makeContextCurrent());
    // The platform binding of the context that makes the records, kept to compare with the binding
    // each delete call ran under.
    const platform::GLCurrentBinding own = platform::GLCurrentBinding::capture();
    for (const auto& [elsewhere, makeElsewhereCurrent] : elsewheres) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.deleteCall) + " with " + elsewhere + " current");
            Made record = kind.make(*gl.get());
            ASSERT_NE(record.second, 0u);
            makeElsewhereCurrent();
            const platform::GLCurrentBinding other = platform::GLCurrentBinding::capture();
            // Guards the test itself: if both bindings were equal, a delete issued in the wrong
            // context would go unnoticed.
            ASSERT_FALSE(own == other);
            // Drops the last reference, so the record's destructor runs here and has to switch to
            // the owning context and back.
            record.first = {};
            const webgltest::GLDeleteCall call = webgltest::lastDelete(kind.deleteCall);
            EXPECT_EQ(call.name, record.second);
            EXPECT_TRUE(call.binding == own);
            EXPECT_TRUE(platform::GLCurrentBinding::capture() == other);
            // The checks above cover the platform's binding; these two cover the engine's current
            // context and its state record, which could drift apart from it if the switch restored
            // just one side.
            EXPECT_EQ(GLContext::current(), primary());
            EXPECT_EQ(GLState::current, primary()->state());
            // Returns to the owning context so that the next record is created there and not in
            // whatever the last round left current.
            ASSERT_TRUE(gl->makeContextCurrent());
        }
    }
}

TEST_F(WebGLObjectsTest, RecordsOutlivingTheirContextAreDeadHandles) {
    // The page holds them; the context goes, and their GL objects with it.
    engine->mode = 1;
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(false);
    NativeRef<WebGLFramebuffer> framebuffer = gl->createFramebuffer();
    NativeRef<WebGLTexture> texture = gl->createTexture();
    NativeRef<WebGLBuffer> buffer = gl->createBuffer();
    // The names are saved because the records read 0 once the context is gone. The framebuffer's
    // is not needed: its names are not shared, so asking the primary context about it would prove
    // nothing.
    const GLuint textureName = texture->name;
    const GLuint bufferName = buffer->name;
    gl = {};
    EXPECT_EQ(framebuffer->name, 0u);
    EXPECT_EQ(texture->name, 0u);
    EXPECT_EQ(buffer->name, 0u);
    primary()->makeCurrent();
    EXPECT_FALSE(glIsTexture(textureName));
    EXPECT_FALSE(glIsBuffer(bufferName));
}

TEST_F(WebGLObjectsTest, ImagesAFramebufferStillHoldsCountUntilGLLetsThemGo) {
    // GL keeps the image of a texture or renderbuffer deleted while a framebuffer other than the
    // bound one has it attached, until that framebuffer lets it go: the budget counts it as long.
    using LetGo = void (*)(WebGLRenderingContextBase&, NativeRef<WebGLFramebuffer>&);
    struct Case {
        const char* name;
        bool renderbuffer;
        bool boundWhenDeleted;  // GL detaches it from the bound framebuffer at once
        // Null where the image is already gone at deletion, leaving nothing to let go of.
        LetGo letGo;
    };
    const LetGo deleteFramebuffer = [](WebGLRenderingContextBase& gl, NativeRef<WebGLFramebuffer>& framebuffer) {
        gl.deleteFramebuffer(framebuffer.get());
    };
    const Case cases[] = {
        {"a texture, its framebuffer deleted", false, false, deleteFramebuffer},
        {"a texture, its framebuffer dropped", false, false,
         [](WebGLRenderingContextBase&, NativeRef<WebGLFramebuffer>& framebuffer) { framebuffer = {}; }},
        {"a texture, detached", false, false,
         [](WebGLRenderingContextBase& gl, NativeRef<WebGLFramebuffer>& framebuffer) {
             // Attachment calls act on the bound framebuffer, so it has to be bound again before
             // its image can be detached.
             gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
             gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, nullptr, 0);
         }},
        {"a texture, deleted with its framebuffer bound", false, true, nullptr},
        {"a renderbuffer, its framebuffer deleted", true, false, deleteFramebuffer},
        {"a renderbuffer, detached", true, false,
         [](WebGLRenderingContextBase& gl, NativeRef<WebGLFramebuffer>& framebuffer) {
             gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
             gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, nullptr);
         }},
        {"a renderbuffer, deleted with its framebuffer bound", true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
        const std::shared_ptr<WebGLBudget> budget = WebGLBudget::of(engine.get());
        // Bytes are checked relative to this baseline, so whatever the new context or earlier
        // cases already count does not disturb the sums.
        const size_t before = budget->heldBytes();
        NativeRef<WebGLFramebuffer> framebuffer = gl->createFramebuffer();
        gl->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
        NativeRef<WebGLTexture> texture;
        NativeRef<WebGLRenderbuffer> renderbuffer;
        size_t bytes = 0;
        if (c.renderbuffer) {
            renderbuffer = gl->createRenderbuffer();
            gl->bindRenderbuffer(GL_RENDERBUFFER, renderbuffer.get());
            gl->renderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 64, 64);
            gl->framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer.get());
            // GL_RGBA4 takes 16 bits a pixel, so 64 x 64 x 2 = 8192 bytes.
            bytes = 64 * 64 * 2;
        } else {
            texture = gl->createTexture();
            gl->bindTexture(GL_TEXTURE_2D, texture.get());
            // No pixels are passed, but GL still allocates the image, so it counts in full: 64 x
            // 64 x 4 = 16384 bytes.
            gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, {}, kElementUint8);
            gl->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
            bytes = 64 * 64 * 4;
        }
        ASSERT_EQ(gl->getError(), static_cast<GLenum>(GL_NO_ERROR));
        ASSERT_EQ(budget->heldBytes(), before + bytes);
        // Unbinding keeps GL from detaching the image during the deletion, which is what leaves it
        // alive behind its deleted name.
        if (!c.boundWhenDeleted) gl->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
        if (c.renderbuffer) gl->deleteRenderbuffer(renderbuffer.get());
        else gl->deleteTexture(texture.get());
        // For the unbound texture cases the count stays 16384 above the baseline although the
        // record is deleted; with the framebuffer bound it falls back to the baseline at once.
        EXPECT_EQ(budget->heldBytes(), before + (c.boundWhenDeleted ? 0 : bytes));
        if (!c.letGo) continue;
        c.letGo(*gl.get(), framebuffer);
        EXPECT_EQ(budget->heldBytes(), before);
    }
}

TEST_F(WebGLObjectsTest, AnUploadPastTheBudgetIsRefusedWhileADeletedAttachedImageIsKept) {
    // 64 MiB pictures deleted while attached to a framebuffer would pass any budget otherwise.
    constexpr size_t kPicture = 256 * 256 * 4;
    // A picture is 256 x 256 x 4 = 262144 bytes and the budget one and a half times that, 393216.
    // One picture fits with room to spare; two, at 524288, do not.
    engine->webglBudget = std::make_shared<WebGLBudget>(kPicture * 3 / 2);
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    NativeRef<WebGLFramebuffer> framebuffer = gl->createFramebuffer();
    // Returns the texture along with the error so the caller decides how long it lives. Reading
    // the error also clears it, so each upload is judged on its own.
    const auto upload = [&] {
        NativeRef<WebGLTexture> texture = gl->createTexture();
        gl->bindTexture(GL_TEXTURE_2D, texture.get());
        gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, {}, kElementUint8);
        return std::make_pair(std::move(texture), gl->getError());
    };
    auto [first, error] = upload();
    ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    gl->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    gl->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, first.get(), 0);
    // Must come before the deletion: with the framebuffer still bound, GL would detach the
    // picture, its bytes would be freed and the next upload would fit.
    gl->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    gl->deleteTexture(first.get());
    // The first picture is deleted but still attached, so it counts and the second would exceed
    // the budget. The refusal reaches the page as GL_OUT_OF_MEMORY.
    EXPECT_EQ(upload().second, static_cast<GLenum>(GL_OUT_OF_MEMORY));
    gl->deleteFramebuffer(framebuffer.get());
    // With the framebuffer gone the first picture's 262144 bytes are given back, and an upload of
    // the same size passes again.
    EXPECT_EQ(upload().second, static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace larch
