// WebGL operations and the GL calls they make, through the GL call log; the screen mapping, the
// draw counters and marks, and the calls refused because GL would read client memory.
#include "engine/gl/webgl/webgl_context.h"

#include "tests/engine/gl/gl_call_log.h"
#include "tests/engine/gl/webgl/webgl_call_log.h"
#include "tests/engine/gl/image_test_fixtures.h"
#include "tests/engine/gl/webgl/webgl_test_support.h"

#include <functional>
#include <string>
#include <vector>

namespace larch {
namespace {

using gltest::glCall;
using webgltest::WebGLTest;

// Fixture shared by every test here. The base class supplies helpers the tests lean on, such as
// callsOf, which runs an operation and hands back the GL calls logged for it as strings to compare
// with glCall entries.
class WebGLOperationsTest : public WebGLTest {
protected:
    // Window 160 x 240 at ratio 2 with the canvas at (5, 0): scale 2, offset (10, 0).
    static void screenScaledByTwo() {
        StageMetrics::setScreen(160, 240, 2);
        StageMetrics::setCanvasWidth(160);
        StageMetrics::setCanvasHeight(240);
        StageMetrics::setCanvasStyleLeft(5);
    }
};

using Calls = std::vector<std::string>;

// Runs a table of operations on one context and compares the exact calls each one logs. The rows
// share that context and run in order, so state left by one row is the precondition of later ones:
// unbinding the array buffer is what makes the bufferData row empty, and the bindTexture row must
// stay after the texImage2D row that expects no texture and before the uploads that need one.
TEST_F(WebGLOperationsTest, OperationsMakeTheirGLCalls) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(8, 8);
    NativeRef<WebGLBuffer> buffer = gl->createBuffer();
    NativeRef<WebGLProgram> program = texturedProgram(*gl.get());
    NativeRef<WebGLRenderbuffer> renderbuffer = gl->createRenderbuffer();
    // Created but left unbound on purpose; a row of the table binds it partway through.
    NativeRef<WebGLTexture> texture = gl->createTexture();
    gl->useProgram(program.get());
    gl->bindRenderbuffer(GL_RENDERBUFFER, renderbuffer.get());
    NativeRef<WebGLUniformLocation> tint = gl->getUniformLocation(program.get(), "tint");
    // Rows take slices of this array. A length is accepted only as a whole number of elements: 6
    // floats make 2 vec3 values and 32 make 2 matrices of 16, while 7 floats or none make no call.
    const float floats[32] = {};
    // Decides what the DEPTH_STENCIL row expects: one glRenderbufferStorage call with the packed
    // format where the driver has the extension, otherwise no call.
    const bool packedDepthStencil = gl->extensionRegistry().hasGLExtension("GL_OES_packed_depth_stencil");

    // The expected strings are built when the table is initialised, before any operation runs, so
    // object names and the uniform location used in them must already exist. The lambdas capture
    // by reference, so the locals above have to outlive the loop.
    struct Case {
        const char* name;
        std::function<void()> operation;
        Calls expected;
    };
    // An empty list means the operation must not reach GL at all. The unpack alignment is still 4
    // when the RGB upload row runs, because the rows before it change only the pack alignment or
    // try the refused value 3; that is why this row expects a switch to 1 and then back to 4.
    const Case cases[] = {
        {"bindBuffer",
         [&] { gl->bindBuffer(GL_ARRAY_BUFFER, buffer.get()); },
         {glCall("glBindBuffer", {GL_ARRAY_BUFFER, double(buffer->name)})}},
        {"bindBuffer with none unbinds",
         [&] { gl->bindBuffer(GL_ARRAY_BUFFER, nullptr); },
         {glCall("glBindBuffer", {GL_ARRAY_BUFFER, 0})}},
        {"bufferData with none bound", [&] { gl->bufferData(GL_ARRAY_BUFFER, 16, GL_STATIC_DRAW); }, {}},
        {"bindFramebuffer with none binds the context's own default",
         [&] { gl->bindFramebuffer(GL_FRAMEBUFFER, nullptr); },
         {glCall("glBindFramebuffer", {GL_FRAMEBUFFER, double(gl->defaultFramebuffer)})}},
        {"bindFramebuffer of another target", [&] { gl->bindFramebuffer(GL_RENDERBUFFER, nullptr); }, {}},
        {"viewport off the screen", [&] { gl->viewport(0, 0, 320, 480); }, {glCall("glViewport", {0, 0, 320, 480})}},
        {"uniform3fv with 6 floats",
         [&] { gl->uniform3fv(tint.get(), std::span(floats, 6)); },
         {glCall("glUniform3fv", {double(tint->glLocation()), 2})}},
        {"uniform3fv with 7 floats", [&] { gl->uniform3fv(tint.get(), std::span(floats, 7)); }, {}},
        {"uniform3fv with none", [&] { gl->uniform3fv(tint.get(), {}); }, {}},
        {"uniformMatrix4fv transposed", [&] { gl->uniformMatrix4fv(tint.get(), GL_TRUE, std::span(floats, 16)); }, {}},
        {"uniformMatrix4fv with 32 floats",
         [&] { gl->uniformMatrix4fv(tint.get(), GL_FALSE, std::span(floats, 32)); },
         {glCall("glUniformMatrix4fv", {double(tint->glLocation()), 2, 0})}},
        {"vertexAttrib3fv with 2 floats", [&] { gl->vertexAttrib3fv(2, std::span(floats, 2)); }, {}},
        {"vertexAttrib3fv with 3 floats",
         [&] { gl->vertexAttrib3fv(2, std::span(floats, 3)); },
         {glCall("glVertexAttrib3fv", {2})}},
        {"pixelStorei alignment 3", [&] { gl->pixelStorei(GL_UNPACK_ALIGNMENT, 3); }, {}},
        {"pixelStorei alignment 2",
         [&] { gl->pixelStorei(GL_PACK_ALIGNMENT, 2); },
         {glCall("glPixelStorei", {GL_PACK_ALIGNMENT, 2})}},
        {"pixelStorei flip", [&] { gl->pixelStorei(WebGLRenderingContextBase::kUnpackFlipY, 0); }, {}},
        {"renderbufferStorage DEPTH_STENCIL",
         [&] { gl->renderbufferStorage(GL_RENDERBUFFER, WebGLRenderingContextBase::kDepthStencil, 4, 4); },
         packedDepthStencil ? Calls{glCall("glRenderbufferStorage", {GL_RENDERBUFFER, 0x88F0, 4, 4})} : Calls{}},
        {"renderbufferStorage of an unsupported format",
         [&] { gl->renderbufferStorage(GL_RENDERBUFFER, 0x8058 /* RGBA8 */, 4, 4); },
         {}},
        {"renderbufferStorage RGB565",
         [&] { gl->renderbufferStorage(GL_RENDERBUFFER, GL_RGB565, 4, 4); },
         {glCall("glRenderbufferStorage", {GL_RENDERBUFFER, GL_RGB565, 4, 4})}},
        {"finish flushes", [&] { gl->finish(); }, {glCall("glFlush", {})}},
        {"hint", [&] { gl->hint(GL_GENERATE_MIPMAP_HINT, GL_NICEST); }, {}},
        {"texImage2D with no texture bound",
         [&] { gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, {}, kElementUint8); },
         {}},
        {"bindTexture",
         [&] { gl->bindTexture(GL_TEXTURE_2D, texture.get()); },
         {glCall("glBindTexture", {GL_TEXTURE_2D, double(texture->name)})}},
        {"texImage2D RGB switches the alignment around the upload",
         [&] { gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, {}, kElementUint8); },
         {glCall("glPixelStorei", {GL_UNPACK_ALIGNMENT, 1}),
          glCall("glTexImage2D", {GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, 0}),
          glCall("glPixelStorei", {GL_UNPACK_ALIGNMENT, 4})}},
        {"texImage2D RGBA leaves the alignment alone",
         [&] { gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, {}, kElementUint8); },
         {glCall("glTexImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, 0})}},
        {"texSubImage2D with 15 bytes for 2x2 RGBA",
         [&] {
             // 2 x 2 RGBA bytes need 2 * 2 * 4 = 16. The array holds all 16 and only the span is
             // one short, so the refusal comes from the length passed in.
             const uint8_t bytes[16] = {};
             gl->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, std::span(bytes, 15), kElementUint8);
         },
         {}},
        {"texSubImage2D with 16 bytes for 2x2 RGBA",
         [&] {
             // Exactly enough bytes, so the upload goes through. The last logged argument is 1
             // here, where the uploads without pixels end in 0.
             const uint8_t bytes[16] = {};
             gl->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, std::span(bytes, 16), kElementUint8);
         },
         {glCall("glTexSubImage2D", {GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 1})}},
        {"texSubImage2D of floats before OES_texture_float",
         [&] {
             // One RGBA float texel takes 16 bytes, so 64 is plenty and the refusal can't be put
             // down to size; it is the type that isn't accepted yet.
             const uint8_t bytes[64] = {};
             gl->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, 0x1406, std::span(bytes), WebGLRenderingContextBase::pixelElementKind(0x1406));
         },
         {}},
        {"texSubImage2D with no pixels",
         [&] { gl->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, {}, kElementUint8); },
         {}},
        {"texSubImage2D of a 3x2 RGB block reads padded rows at alignment 4",
         [&] {
             // A row of 3 RGB pixels is 9 bytes, padded to 12 at alignment 4, and the last row
             // needs no padding: 12 + 9 = 21. The 18 bytes passed would be enough only for tightly
             // packed rows.
             const uint8_t bytes[21] = {};
             gl->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, 2, GL_RGB, GL_UNSIGNED_BYTE, std::span(bytes, 18), kElementUint8);
         },
         {}},
        {"texImage2D with a short pixel array",
         [&] {
             // 1 x 2 RGBA needs 8 bytes and only 4 are given.
             uint8_t bytes[4] = {};
             gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, std::span(bytes), kElementUint8);
         },
         {}},
        {"drawArrays", [&] { gl->drawArrays(GL_POINTS, 0, 0); }, {glCall("glDrawArrays", {GL_POINTS, 0, 0})}},
    };
    // A mismatch doesn't stop the loop, so the remaining rows still run, and the row's name tells
    // which one failed.
    for (const Case& c : cases) {
        EXPECT_EQ(callsOf(c.operation), c.expected) << c.name;
    }
    // Names WebGL 1 does not query answer null (after the errors the rows above left).
    while (gl->getError() != GL_NO_ERROR) {
    }
    // Neither name belongs to the query it is passed to. The errors left by the table are drained
    // first so that the error read after each query is its own.
    const std::function<ScriptValue()> refusedQueries[] = {
        [&] { return gl->getRenderbufferParameter(GL_RENDERBUFFER, WebGLRenderingContextBase::kRenderbufferSamples); },
        [&] { return gl->getTexParameter(GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D); }};
    for (const auto& query : refusedQueries) {
        const ScriptValue refused = query();
        // Script null is a value of object kind holding a null pointer, so both parts are checked.
        EXPECT_EQ(refused.kind(), kValueObject);
        EXPECT_EQ(refused.object(), nullptr);
        // Reading the error also clears it, which leaves the next query a clean start.
        EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_INVALID_ENUM));
    }
}

// The screen canvas draws into its drawing buffer at the canvas's size: its rectangles are canvas
// pixels and go to GL as given, however the screen shows them.
TEST_F(WebGLOperationsTest, TheScreenCanvasRectanglesGoAsGivenWhateverTheScreenScale) {
    // With scale 2 in force, a mapped viewport would be 640 x 960 instead of 320 x 480, so
    // unchanged numbers in the log prove that no mapping took place.
    screenScaledByTwo();
    NativeRef<WebGLRenderingContext> screen = WebGLRenderingContextBase::create(true);
    // The rest of the test only means something if this context owns the primary screen, so a
    // failure here ends it at once.
    ASSERT_EQ(primary()->owner, screen.get());
    EXPECT_EQ(callsOf([&] { screen->viewport(0, 0, 320, 480); }), Calls{glCall("glViewport", {0, 0, 320, 480})});
    // Four different values, so swapped arguments show as well as scaling; x scaled and offset
    // would be 1 * 2 + 10 = 12.
    EXPECT_EQ(callsOf([&] { screen->scissor(1, 2, 3, 4); }), Calls{glCall("glScissor", {1, 2, 3, 4})});

    NativeRef<WebGLTexture> texture = screen->createTexture();
    screen->bindTexture(GL_TEXTURE_2D, texture.get());
    // The canvas is resized between the calls, and the copy's source rectangle must still reach GL
    // as written.
    screen->setCanvasWidth(320);
    screen->setCanvasHeight(480);
    EXPECT_EQ(callsOf([&] { screen->copyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, 2, 2); }),
              Calls{glCall("glCopyTexSubImage2D", {GL_TEXTURE_2D, 0, 0, 0, 1, 1, 2, 2})});

    NativeRef<WebGLFramebuffer> framebuffer = screen->createFramebuffer();
    EXPECT_EQ(callsOf([&] { screen->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get()); }),
              Calls{glCall("glBindFramebuffer", {GL_FRAMEBUFFER, double(framebuffer->name)})});
    // Null stands for the context's own framebuffer, whose name is read from the context here and
    // not assumed to be 0.
    EXPECT_EQ(callsOf([&] { screen->bindFramebuffer(GL_FRAMEBUFFER, nullptr); }),
              Calls{glCall("glBindFramebuffer", {GL_FRAMEBUFFER, double(screen->defaultFramebuffer)})});
}

// Follows drawCallCount and the primary screen's drawn mark through two draws. The exact counts
// rely on the counter being 0 when the test starts.
TEST_F(WebGLOperationsTest, DrawsCountOnceAndMarkTheScreenOnlyForItsOwnFramebuffer) {
    NativeRef<WebGLRenderingContext> screen = WebGLRenderingContextBase::create(true);
    NativeRef<WebGLProgram> program = texturedProgram(*screen.get());
    screen->useProgram(program.get());
    NativeRef<WebGLFramebuffer> framebuffer = screen->createFramebuffer();
    NativeRef<WebGLBuffer> indices = screen->createBuffer();
    screen->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.get());
    // Three 16-bit indices, 6 bytes in all, which is just what the later drawElements call reads
    // from offset 0.
    const uint16_t order[3] = {0, 1, 2};
    screen->bufferData(GL_ELEMENT_ARRAY_BUFFER, std::span(reinterpret_cast<const uint8_t*>(order), sizeof order),
                       GL_STATIC_DRAW);

    // The draw into the texture has to come first: once a draw has marked the screen, the check
    // that it is still unmarked could no longer hold.
    screen->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    NativeRef<WebGLTexture> colour = screen->createTexture();
    screen->bindTexture(GL_TEXTURE_2D, colour.get());
    // Gives the texture storage before it is attached; a framebuffer without a usable attachment
    // is incomplete and GL refuses to draw into it.
    screen->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, {}, kElementUint8);
    screen->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour.get(), 0);
    screen->drawArrays(GL_TRIANGLES, 0, 3);
    // A clear is not a draw call, so the count stays at 1, and with the texture's framebuffer
    // bound it doesn't mark the screen either.
    screen->clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(drawCallCount, 1u);
    EXPECT_FALSE(primary()->drawn);

    screen->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    // Uses the indexed path this time, so both kinds of draw are shown to count. The element
    // buffer bound earlier is still in place, since binding a framebuffer doesn't affect it.
    screen->drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 0);
    EXPECT_EQ(drawCallCount, 2u);
    EXPECT_TRUE(primary()->drawn);
}

// With no array buffer bound, GL would take the last argument, 64, as a memory address instead of
// an offset into a buffer.
TEST_F(WebGLOperationsTest, VertexAttribPointerWithoutAnArrayBufferIsIgnored) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(callsOf([&] { gl->vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, 64); }).empty());
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    // The second read shows that the refused call recorded one error and that reading it cleared
    // it.
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_NO_ERROR));
    // The refused call must leave the attribute's stored offset as it was, at 0 and not 64.
    EXPECT_EQ(gl->getVertexAttribOffset(0, GL_VERTEX_ATTRIB_ARRAY_POINTER), 0);

    NativeRef<WebGLBuffer> buffer = gl->createBuffer();
    gl->bindBuffer(GL_ARRAY_BUFFER, buffer.get());
    // The same call passes once a buffer is bound, even though that buffer has no data yet: what
    // counts at this point is the binding, not the size.
    EXPECT_EQ(callsOf([&] { gl->vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, 64); }),
              Calls{glCall("glVertexAttribPointer", {0, 2, GL_FLOAT, 0, 0, 64})});
    EXPECT_EQ(gl->getVertexAttribOffset(0, GL_VERTEX_ATTRIB_ARRAY_POINTER), 64);
    // The tracked GL state keeps the offset in pointer form, so 64 shows up as an address-typed
    // value.
    EXPECT_EQ(gl->glContext->state()->vertexAttribs[0].pointer, reinterpret_cast<const void*>(64));
}

// The last argument of drawElements is an offset into the element buffer; without such a buffer GL
// would read the indices from address 0.
TEST_F(WebGLOperationsTest, DrawElementsWithoutAnElementBufferDrawsNothing) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    EXPECT_TRUE(callsOf([&] { gl->drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 0); }).empty());
    // A refused draw is not counted.
    EXPECT_EQ(drawCallCount, 0u);
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));

    // An element buffer deleted after binding is gone too.
    NativeRef<WebGLBuffer> indices = gl->createBuffer();
    gl->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.get());
    // Deleting a buffer unbinds it from the current context, though the reference held here keeps
    // the wrapper object alive. The draw must go by the binding and be refused as before.
    gl->deleteBuffer(indices.get());
    EXPECT_TRUE(callsOf([&] { gl->drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 0); }).empty());
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
}

// The pointer is set while the buffer is bound and so is accepted; only a check at draw time can
// notice that the buffer has since gone.
TEST_F(WebGLOperationsTest, AnAttributeWhoseBufferWasDeletedStopsTheDraw) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    NativeRef<WebGLProgram> program = texturedProgram(*gl.get());
    gl->useProgram(program.get());
    NativeRef<WebGLBuffer> buffer = gl->createBuffer();
    gl->bindBuffer(GL_ARRAY_BUFFER, buffer.get());
    const float corners[6] = {-1, -1, 1, -1, 0, 1};
    gl->bufferData(GL_ARRAY_BUFFER, std::span(reinterpret_cast<const uint8_t*>(corners), sizeof corners),
                   GL_STATIC_DRAW);
    gl->enableVertexAttribArray(0);
    gl->vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, 0);
    gl->deleteBuffer(buffer.get());
    // GL forgot the buffer: the attribute now names client memory at address 0.
    GLint binding = -1;
    // Asks GL directly, not through the context. The variable starts at -1, so a 0 must have been
    // written by the query.
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &binding);
    EXPECT_EQ(binding, 0);

    EXPECT_TRUE(callsOf([&] { gl->drawArrays(GL_TRIANGLES, 0, 3); }).empty());
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    // A disabled attribute takes a constant value and reads no array, so the very same draw now
    // goes through.
    gl->disableVertexAttribArray(0);
    EXPECT_EQ(callsOf([&] { gl->drawArrays(GL_TRIANGLES, 0, 3); }),
              Calls{glCall("glDrawArrays", {GL_TRIANGLES, 0, 3})});
}

// Tries each format with one byte too few and then with exactly enough, which pins down the size
// calculation from both sides.
TEST_F(WebGLOperationsTest, AShortPixelArrayMakesNoUploadAndLogs) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    NativeRef<WebGLTexture> texture = gl->createTexture();
    gl->bindTexture(GL_TEXTURE_2D, texture.get());
    // Captures messages from here on. It is cleared before each short upload so that a message
    // from an earlier row can't satisfy the check.
    testing::LogCapture log(LOG_DEBUG);

    struct Case {
        const char* name;
        GLsizei width, height;
        GLenum format, type;
        GLint alignment;
        // Smallest accepted size in bytes: the row size rounded up to the alignment for every row
        // but the last, plus the last row unpadded.
        size_t enough;
    };
    // Worked sizes: RGB 3 x 2 has rows of 9 padded to 12, so 12 + 9 = 21. RGBA 1 x 2 at alignment
    // 8 has rows of 4 padded to 8, so 8 + 4 = 12. Packed 4444 at 3 x 3 has 2 bytes a pixel, rows
    // of 6 padded to 8, so 8 + 8 + 6 = 22.
    const Case cases[] = {
        {"RGBA bytes", 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, 4, 16},
        {"RGB rows padded to alignment 4", 3, 2, GL_RGB, GL_UNSIGNED_BYTE, 4, 21},
        {"RGBA rows padded to alignment 8", 1, 2, GL_RGBA, GL_UNSIGNED_BYTE, 8, 12},
        {"packed 4444 rows padded to alignment 4", 3, 3, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 4, 22},
        {"luminance alpha", 2, 2, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 4, 8},
    };
    for (const Case& c : cases) {
        gl->pixelStorei(GL_UNPACK_ALIGNMENT, c.alignment);
        std::vector<uint8_t> bytes(c.enough, 0x5A);
        log.clear();
        EXPECT_TRUE(callsOf([&] {
                        // The span hides only the last byte of a full-sized vector, so the missing
                        // byte is still valid memory for the test.
                        gl->texImage2D(GL_TEXTURE_2D, 0, c.format, c.width, c.height, 0, c.format, c.type,
                                       std::span(bytes.data(), c.enough - 1), WebGLRenderingContextBase::pixelElementKind(c.type));
                    }).empty())
            << c.name;
        EXPECT_TRUE(log.has("ERROR", "texImage2D: pixel data of")) << c.name;
        EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_INVALID_OPERATION)) << c.name;
        EXPECT_EQ(bytes.back(), 0x5A) << c.name;  // nothing flipped or touched
        // Only asks that something reached GL, since the exact calls can differ by format; RGB
        // uploads may switch the alignment around the upload.
        const Calls calls = callsOf([&] {
            gl->texImage2D(GL_TEXTURE_2D, 0, c.format, c.width, c.height, 0, c.format, c.type, std::span(bytes), WebGLRenderingContextBase::pixelElementKind(c.type));
        });
        EXPECT_FALSE(calls.empty()) << c.name;
        EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
    }
    gl->pixelStorei(GL_UNPACK_ALIGNMENT, 4);

    log.clear();
    // 64 bytes are far more than one RGBA pixel of 16-bit channels needs, 8, so the refusal is
    // about the type and is logged with a different message from the size one.
    uint8_t any[64] = {};
    EXPECT_TRUE(callsOf([&] {
                    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, 0x1403 /* UNSIGNED_SHORT */,
                                   std::span(any), WebGLRenderingContextBase::pixelElementKind(0x1403 /* UNSIGNED_SHORT */));
                }).empty());
    EXPECT_TRUE(log.has("ERROR", "texImage2D: unsupported pixel format"));
}

// texImage2D reads a page's pixel array as GL and texSubImage2D do: rows padded to the page's
// UNPACK_ALIGNMENT, so a 3-pixel RGB row of 9 bytes is followed by 3 bytes of padding at 4.
TEST_F(WebGLOperationsTest, PixelArraysAreReadWithThePagesUnpackAlignment) {
    NativeRef<WebGLRenderingContext> gl = offscreenContext(4, 4);
    NativeRef<WebGLTexture> texture = gl->createTexture();
    gl->bindTexture(GL_TEXTURE_2D, texture.get());
    // The 9s are padding and occur nowhere in the expected texels, so a reader that ignored the
    // alignment would show them as colour.
    const uint8_t padded[24] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 255, 255, 0, 0, 255, 255, 255, 0, 255, 9, 9, 9};
    // The same six pixels without padding, 2 * 9 = 18 bytes.
    const uint8_t tight[18] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 255};
    // The RGB pixels as read back in RGBA, with alpha 255: two rows of 3 * 4 = 12 bytes.
    const std::vector<uint8_t> expected = {255, 0, 0,   255, 0, 255, 0,   255, 0,   0, 255, 255,
                                           255, 255, 0, 255, 0, 255, 255, 255, 255, 0, 255, 255};
    // Reads the texture back through a temporary framebuffer. It calls GL directly, behind the
    // context's back, so it saves the bound framebuffer and restores it before returning.
    auto texels = [&] {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name, 0);
        // Filled with 7, a value the expected texels don't contain, so a read that wrote nothing
        // can't pass.
        std::vector<uint8_t> out(24, 7);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
        glDeleteFramebuffers(1, &framebuffer);
        return out;
    };
    gl->pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGB, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, std::span(padded), kElementUint8);
    EXPECT_EQ(gl->getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(texels(), expected) << "rows padded to 4";
    gl->pixelStorei(WebGLRenderingContextBase::kUnpackFlipY, 1);
    // The flip has to move whole padded rows: each row starts at a multiple of 12 but carries only
    // 9 bytes of colour.
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGB, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, std::span(padded), kElementUint8);
    // The flag stays set until changed, and the upload at alignment 1 below expects unflipped
    // rows.
    gl->pixelStorei(WebGLRenderingContextBase::kUnpackFlipY, 0);
    // Builds the flipped image by putting the second row of 12 bytes ahead of the first.
    std::vector<uint8_t> flipped(expected.begin() + 12, expected.end());
    flipped.insert(flipped.end(), expected.begin(), expected.begin() + 12);
    EXPECT_EQ(texels(), flipped) << "rows padded to 4, flipped";
    // At alignment 1 the second row starts at byte 9, so 18 bytes are enough; at 4 the same array
    // would fall short of the 21 needed.
    gl->pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGB, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, std::span(tight), kElementUint8);
    EXPECT_EQ(texels(), expected) << "rows packed at 1";
    gl->pixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace
}  // namespace larch
