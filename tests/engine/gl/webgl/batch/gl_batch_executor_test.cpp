// The GL batch executor against hostile and edge-case streams: context selection and loss,
// unknown and truncated commands, slot checks and their messages, operand decoding, and the
// canvas 2D commands it steps over.
#include "tests/engine/gl/webgl/batch/gl_batch_test_support.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace larch {
namespace {

using namespace glbatchtest;
using webgltest::Pixel;

// Drives a GL batch with hand-built word streams and checks what reaches the context: pixels,
// bindings, GL errors and log lines. The fixture paints its context blue and leaves red as the
// clear colour, so a recorded clear that runs turns the pixel red and one that is skipped leaves
// it blue. Tests write commands into a StreamWriter, hand them over with flush, and then look at
// the batch, the pooled objects or the log. One writer often serves several flushes, and the
// expected error counts hold only if a flush leaves it empty for the next commands.
constexpr Pixel kExecRed{255, 0, 0, 255};
constexpr Pixel kExecBlue{0, 0, 255, 255};

// Starts the batch on one 8 x 8 context but selects nothing in the stream, so a test has to record
// kSelectContext before its commands can run. Direct calls through gl() and recorded ones act on
// the same context state.
class GLBatchExecutorTest : public GLBatchTest {
protected:
    void SetUp() override {
        GLBatchTest::SetUp();
        context = offscreenContext(8, 8);
        startBatch(*context.get());
        gl().clearColor(0, 0, 1, 1);
        gl().clear(GL_COLOR_BUFFER_BIT);
        gl().clearColor(1, 0, 0, 1);
    }
    void TearDown() override {
        // The context goes first, in the reverse order of SetUp, while what the base fixture set
        // up is still there.
        context = {};
        GLBatchTest::TearDown();
    }

    // Dereferences the reference unchecked, so neither this nor pixel() may be called after a test
    // has dropped the context.
    WebGLRenderingContextBase& gl() { return *context.get(); }
    Pixel pixel() { return readPixel(gl(), 4, 4); }
    // Counts whole lines equal to the text, not lines that contain it, so a message with anything
    // added to it is not counted.
    int errorLines(std::string_view text) const {
        int count = 0;
        for (const std::string& line : log.lines("ERROR")) count += line == text;
        return count;
    }

    NativeRef<WebGLRenderingContext> context;
};

// The second buffer carries no select. Its clear can turn the pixel blue only if the batch kept
// the selection of the first one.
TEST_F(GLBatchExecutorTest, TheSelectedContextStaysForTheNextBuffer) {
    StreamWriter w;
    w.op(kSelectContext, contextId).op(kClear, GL_COLOR_BUFFER_BIT);
    flush(w);
    EXPECT_EQ(pixel(), kExecRed);
    gl().clearColor(0, 0, 1, 1);
    w.op(kClear, GL_COLOR_BUFFER_BIT);
    flush(w);
    EXPECT_EQ(pixel(), kExecBlue);
    EXPECT_EQ(batch->currentContext(), batch->contextEntry(contextId));
}

TEST_F(GLBatchExecutorTest, NoSelectedContextRunsNothing) {
    StreamWriter w;
    // A frame that recorded nothing hands over a buffer of old words with a count of 0: quiet.
    w.op(kClear, GL_COLOR_BUFFER_BIT);
    batch->flushCmd(w.words, 0);
    EXPECT_EQ(errorLines("glbatch: gl context is lost"), 0);
    // The same words with their real count: the clear finds no selection, logs one line and leaves
    // the blue of SetUp.
    flush(w);
    EXPECT_EQ(errorLines("glbatch: gl context is lost"), 1);
    EXPECT_EQ(pixel(), kExecBlue);
}

// The length of an unknown command cannot be known, so nothing behind it can be found again. The
// select in front has already run, so a clear that still ran would show as red.
TEST_F(GLBatchExecutorTest, AnUnknownCommandDropsTheRestOfTheBuffer) {
    // 3008 lies between 3006 and 3022, which are stepped over as canvas 2D commands further down,
    // so an id inside that range is not known by its range alone. The last value must be logged
    // unsigned, as 4294967295.
    for (const uint32_t unknown : {0u, 37u, 38u, 99u, 3008u, 3043u, 4000u, 4006u, 0xFFFFFFFFu}) {
        StreamWriter w;
        w.op(kSelectContext, contextId).raw(unknown).op(kClear, GL_COLOR_BUFFER_BIT);
        flush(w);
        EXPECT_EQ(pixel(), kExecBlue) << unknown;
        EXPECT_TRUE(log.contains("DEBUG", "glbatch unknown command: " + std::to_string(unknown))) << unknown;
    }
}

TEST_F(GLBatchExecutorTest, TheWordCountIsClampedToTheBuffer) {
    StreamWriter w;
    // Four words: the select with its id, then the clear with its mask.
    w.op(kSelectContext, contextId).op(kClear, GL_COLOR_BUFFER_BIT);
    // A count past the buffer runs what the buffer holds and reads nothing beyond it.
    batch->flushCmd(w.words, 1'000'000);
    EXPECT_EQ(pixel(), kExecRed);
    // A count that stops inside the clear leaves it out.
    gl().clearColor(0, 0, 1, 1);
    // Paints the surface blue again and then restores red as the clear colour; otherwise the red
    // of the first run would hide whether the next clear ran.
    gl().clear(GL_COLOR_BUFFER_BIT);
    gl().clearColor(1, 0, 0, 1);
    // Three words take in the select and the id of the clear but not its mask, so the clear is
    // reported as cut off instead of reading the fourth word that lies behind the count.
    batch->flushCmd(w.words, 3);
    EXPECT_EQ(pixel(), kExecBlue);
    EXPECT_TRUE(log.contains("ERROR", "glbatch: command 12 does not fit in the buffer"));
    // Nothing at all, and a negative count, run nothing.
    batch->flushCmd({}, 5);
    batch->flushCmd(w.words, -1);
    // The lowest int64_t has no positive counterpart, so a count check that negated its input
    // would overflow here.
    batch->flushCmd(w.words, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(pixel(), kExecBlue);
}

// Each tail follows a valid select and breaks off or misstates its length in its own way. All must
// end in the same kind of error, without reading past the words or looping in place.
TEST_F(GLBatchExecutorTest, CommandsThatDoNotFitStopTheBuffer) {
    struct Case {
        const char* what;
        std::vector<uint32_t> tail;
    };
    // Packs the first four characters in memory order, leaving out the literal's own NUL. The text
    // must have at least four characters.
    const auto asWord = [](const char* text) {
        uint32_t word = 0;
        std::memcpy(&word, text, 4);
        return word;
    };
    // A drawImage takes its count plus two words, for the id and the count itself. A count of -2
    // therefore advances by 0 and would loop for ever, -7 steps back five words, and 9 asks for 11
    // words where 5 are left. The strings fill their words with no zero byte, so a search for the
    // NUL must stop at the end of the buffer. The matrix needs 16 values after location and
    // transpose, and has two.
    const Case cases[] = {
        {"drawImage that stands still", {kDrawImage2D, static_cast<uint32_t>(-2)}},
        {"drawImage that steps back", {kDrawImage2D, static_cast<uint32_t>(-7), 0, 0, 0}},
        {"drawImage past the end", {kDrawImage2D, 9, 1, 0, 0}},
        {"drawImage without its count", {kDrawImage2D}},
        {"a string without a NUL", {kSetFontPath2D, asWord("abcd"), asWord("efgh")}},
        {"a name without a NUL", {kBindAttribLocation, 1, 0, asWord("posi")}},
        {"a name with no word at all", {kBindAttribLocation, 1, 0}},
        {"a matrix short of its values", {kUniformMatrix4fv, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        StreamWriter w;
        w.op(kSelectContext, contextId);
        for (const uint32_t word : c.tail) w.raw(word);
        // Cleared for each case, so that the error of an earlier case cannot satisfy this one.
        log.clear();
        flush(w);
        EXPECT_TRUE(log.contains("ERROR", "does not fit in the buffer")) << c.what;
    }
    // A well-formed drawImage count of any size is stepped over whole.
    StreamWriter w;
    // A count of 4 covers the 0 and the three floats, six words in all, which puts the next read
    // exactly on the clear.
    w.op(kSelectContext, contextId).op(kDrawImage2D, 4, 0, 0.0f, 0.0f, 0.0f).op(kClear, GL_COLOR_BUFFER_BIT);
    flush(w);
    EXPECT_EQ(pixel(), kExecRed);
}

// The clear at the end is the probe: if one step length were wrong, reading would go on in the
// middle of an operand and the pixel would stay blue.
TEST_F(GLBatchExecutorTest, Canvas2DCommandsAreSteppedOverWithOneLinePerId) {
    StreamWriter w;
    w.op(kSelectContext, contextId).op(kSave2D).op(kSave2D);
    // The NUL counts towards the length: 7 bytes and a NUL fill two words, while 8 bytes and a NUL
    // need a third one.
    w.op(kSetFontPath2D).text("1234567");  // 7 bytes: 3 words in all
    w.op(kSetFontPath2D).text("12345678");  // 8 bytes: 4 words in all
    w.op(kDrawImage2D, 5, 0, 1.0f, 2.0f, 3.0f, 4.0f);
    w.op(kFillText2D, 1.0f, 2.0f).text("hi");
    w.op(kClear, GL_COLOR_BUFFER_BIT);
    flush(w);
    // A third save, now in a later buffer, must not warn again: the ids already reported are
    // remembered beyond a single flush.
    flush(w.op(kSave2D));
    EXPECT_EQ(pixel(), kExecRed);
    const std::vector<std::string> warnings = log.lines("WARNING");
    for (const uint32_t id : {3006u, 3022u, 3027u, 3039u}) {
        const std::string line = "glbatch: canvas 2D command " + std::to_string(id) + " is not available yet, skipped";
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), line), 1) << id;
    }
    EXPECT_EQ(log.lines("ERROR").size(), 0u);
}

// A context collected while its commands waited: they are stepped over, the commands of the
// contexts selected after it still run.
TEST_F(GLBatchExecutorTest, ADeadEntrysCommandsAreSteppedOverAndTheNextContextRuns) {
    StreamWriter w;
    // None of these ids names a live entry. The failed selection logs one line however many
    // commands follow it, and the skipped save does not even give its canvas 2D warning.
    for (const int dead : {0, contextId + 1, -1}) {
        log.clear();
        w.op(kSelectContext, dead).op(kClear, GL_COLOR_BUFFER_BIT).op(kSave2D);
        flush(w);
        EXPECT_EQ(errorLines("glbatch: gl context is lost"), 1) << dead;
        EXPECT_EQ(batch->currentContext(), nullptr);
        EXPECT_EQ(pixel(), kExecBlue);
        EXPECT_EQ(log.lines("WARNING").size(), 0u) << dead;
    }
    // Both selections share one buffer, so the dead one may drop only the commands up to the next
    // select.
    w.op(kSelectContext, contextId + 1).op(kClear, GL_COLOR_BUFFER_BIT);
    w.op(kSelectContext, contextId).op(kClear, GL_COLOR_BUFFER_BIT);
    flush(w);
    EXPECT_EQ(pixel(), kExecRed);
    EXPECT_EQ(batch->currentContext(), batch->contextEntry(contextId));
}

TEST_F(GLBatchExecutorTest, ADestroyedContextLeavesTheBatchWithNoSelection) {
    StreamWriter w;
    flush(w.op(kSelectContext, contextId));
    ASSERT_NE(batch->currentContext(), nullptr);
    // Drops the fixture's reference. The batch must not keep the context alive itself, so its
    // entry and its selection go with it.
    context = {};
    EXPECT_EQ(batch->currentContext(), nullptr);
    EXPECT_EQ(batch->contextEntry(contextId), nullptr);
    EXPECT_EQ(batch->liveContexts(), 0u);
    // Two separate ways to meet the lost context: a command with no selection left, and a select
    // that names the old id. Each logs one line.
    flush(w.op(kClear, GL_COLOR_BUFFER_BIT));
    flush(w.op(kSelectContext, contextId).op(kClear, GL_COLOR_BUFFER_BIT));
    EXPECT_EQ(errorLines("glbatch: gl context is lost"), 2);
    // The synchronous bind names the dead entry too.
    batch->bindBuffer(contextId, GL_ARRAY_BUFFER, object(0));
    EXPECT_EQ(errorLines("get context failed: context lost"), 1);
}

// Asking again gives a new id and retires the old one, so a stream recorded with the old id no
// longer finds a context. An id of 0 means that no entry was made, and the refused requests leave
// the newest entry in place.
TEST_F(GLBatchExecutorTest, AContextAskedAgainKeepsOnlyItsNewestEntry) {
    const int second = batch->getContextBatchId(context.get(), true);
    EXPECT_NE(second, contextId);
    EXPECT_EQ(batch->contextEntry(contextId), nullptr);
    EXPECT_NE(batch->contextEntry(second), nullptr);
    // Not a WebGL context, or asked as a canvas 2D context (not available yet): no entry.
    EXPECT_EQ(batch->getContextBatchId(object(0), true), 0);
    EXPECT_EQ(batch->getContextBatchId(context.get(), false), 0);
    EXPECT_EQ(batch->getContextBatchId(nullptr, true), 0);
    EXPECT_EQ(batch->liveContexts(), 1u);
}

// An operand word of 0 names no object, whereas slot(0) names the first object of the pool. The
// two must not be mixed up when cases are added here.
TEST_F(GLBatchExecutorTest, SlotOperandsAreCheckedWithTheirMessages) {
    StreamWriter w;
    w.op(kSelectContext, contextId);
    w.op(kCreateProgram, slot(0)).op(kCreateTexture, slot(1)).op(kCreateBuffer, slot(2));
    flush(w);
    ASSERT_EQ(object(0)->kind(), BatchObject::kProgram);
    ASSERT_EQ(object(1)->kind(), BatchObject::kTexture);
    // A plain pointer into the record held by object 0. It stays good as long as nothing else is
    // created into that slot.
    WebGLProgram* program = object(0)->recordAs<WebGLProgram>();

    // A program and a texture: the shader is of the wrong kind, nothing is attached.
    flush(w.op(kAttachShader, slot(0), slot(1)));
    EXPECT_EQ(errorLines("glbatch: webgl object is lost"), 1);
    EXPECT_EQ(program->vertexShader(), nullptr);
    // An empty slot logs and binds nothing; slot 0 binds none, as bindBuffer(null) does.
    gl().bindBuffer(GL_ARRAY_BUFFER, object(2)->recordAs<WebGLBuffer>());
    // Nothing was created into object 5. The bind is dropped and the buffer bound before stays,
    // unlike the explicit 0 further down, which unbinds.
    flush(w.op(kBindBuffer, GL_ARRAY_BUFFER, slot(5)));
    EXPECT_EQ(gl().boundArrayBuffer.get(), object(2)->recordAs<WebGLBuffer>());
    EXPECT_EQ(errorLines("glbatch: webgl object is lost"), 2);
    flush(w.op(kBindBuffer, GL_ARRAY_BUFFER, 0));
    EXPECT_EQ(gl().boundArrayBuffer.get(), nullptr);
    // useProgram: slot 0 uses none, as useProgram(null) does; another kind uses none too.
    gl().useProgram(program);
    flush(w.op(kUseProgram, 0));
    EXPECT_EQ(errorLines("glbatch: batch object is lost"), 0);
    EXPECT_EQ(gl().currentProgram.get(), nullptr);
    gl().useProgram(program);
    // Differs from bindBuffer: a texture given as the program clears the current program instead
    // of keeping it.
    flush(w.op(kUseProgram, slot(1)));
    EXPECT_EQ(gl().currentProgram.get(), nullptr);
    // Deletes of lost slots say nothing; a slot keeps its record after a delete of another kind.
    flush(w.op(kDeleteBuffer, 0).op(kDeleteBuffer, 99999).op(kDeleteBuffer, slot(1)));
    EXPECT_EQ(errorLines("glbatch: batch object is lost"), 0);
    // The delete of the wrong kind must leave both the record and its GL name, so the texture is
    // still usable.
    EXPECT_EQ(object(1)->kind(), BatchObject::kTexture);
    ASSERT_NE(object(1)->recordAs<WebGLTexture>(), nullptr);
    EXPECT_NE(object(1)->recordAs<WebGLTexture>()->name, 0u);
}

TEST_F(GLBatchExecutorTest, CreateIntoAFreedSlotIsLostAndIntoAnEmptyOneHoldsTheRecord) {
    // Taken before the erase, while the object is still in the pool. Erasing it drops the
    // reference, after which the batch finds nothing under that operand.
    const int freed = slot(3);
    pool.erase(pool.begin() + 3);
    EXPECT_EQ(batch->batchObject(freed), nullptr);
    StreamWriter w;
    flush(w.op(kSelectContext, contextId).op(kCreateShader, freed, GL_FRAGMENT_SHADER));
    EXPECT_EQ(errorLines("glbatch: batch object is lost"), 1);
    // This object exists but holds no record yet, which is what a create expects; the freed one no
    // longer exists at all.
    ASSERT_EQ(object(4)->kind(), BatchObject::kEmpty);
    flush(w.op(kCreateShader, slot(4), GL_FRAGMENT_SHADER));
    EXPECT_EQ(object(4)->kind(), BatchObject::kShader);
    ASSERT_NE(object(4)->recordAs<WebGLShader>(), nullptr);
    EXPECT_EQ(object(4)->recordAs<WebGLShader>()->shaderType, static_cast<GLenum>(GL_FRAGMENT_SHADER));
    // A second create into the same slot lets the first record go.
    flush(w.op(kCreateTexture, slot(4)));
    EXPECT_EQ(object(4)->kind(), BatchObject::kTexture);
}

// A string operand in the middle of a stream has to give both its text and its length: with a
// wrong length the link behind it would be missed, with a wrong text the attribute would not land
// on 3.
TEST_F(GLBatchExecutorTest, BindAttribLocationReadsItsNameAndStepsOverIt) {
    StreamWriter w;
    w.op(kSelectContext, contextId).op(kCreateProgram, slot(0)).op(kCreateShader, slot(1), GL_VERTEX_SHADER);
    w.op(kCreateShader, slot(2), GL_FRAGMENT_SHADER);
    flush(w);
    // Sources are set by direct calls, so the creates must have been flushed before, or the
    // objects would hold no shader.
    batch->shaderSource(object(1), "attribute vec4 a_position; attribute vec4 a_other;"
                                   "void main() { gl_Position = a_position + a_other; }");
    batch->shaderSource(object(2), "void main() { gl_FragColor = vec4(1.0); }");
    w.op(kCompileShader, slot(1)).op(kCompileShader, slot(2));
    w.op(kAttachShader, slot(0), slot(1)).op(kAttachShader, slot(0), slot(2));
    const size_t before = w.words.size();
    // Recorded before the link, because GL applies attribute bindings at the next link. The six
    // words are the id, the slot, the index and three for ten characters and their NUL.
    w.op(kBindAttribLocation, slot(0), 3).text("a_position");
    EXPECT_EQ(w.words.size() - before, 6u);  // 10 bytes: 3 string words
    w.op(kLinkProgram, slot(0));
    flush(w);
    EXPECT_TRUE(batch->getProgramParameter(object(0), GL_LINK_STATUS).boolean());
    EXPECT_EQ(batch->getAttribLocation(object(0), "a_position"), 3);
}

// The two masks read their words differently. For colorMask 2 and 256 both count as true; for
// depthMask 256, whose low byte is 0, is false and 0x101, whose low byte is 1, is true.
TEST_F(GLBatchExecutorTest, BooleanOperandsReadTheWordsAsTheCommandSays) {
    StreamWriter w;
    flush(w.op(kSelectContext, contextId).op(kColorMask, 0, 2, 0, 256).op(kDepthMask, 256));
    // The raw glGet calls below ask whichever context is current on the thread, so it has to be
    // this one.
    gl().makeContextCurrent();
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0], GL_FALSE);
    EXPECT_EQ(mask[1], GL_TRUE);
    EXPECT_EQ(mask[2], GL_FALSE);
    EXPECT_EQ(mask[3], GL_TRUE);
    GLboolean depth = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
    EXPECT_EQ(depth, GL_FALSE);
    flush(w.op(kDepthMask, 0x101));
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
    EXPECT_EQ(depth, GL_TRUE);
}

// A NaN float operand of a WebGL command reaches the context as 0, as the same call made directly
// gives it: the direct and the recorded page see the same state and errors.
TEST_F(GLBatchExecutorTest, RecordedCallsAnswerAsDirectOnesNaNFloatsAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    StreamWriter w;
    // GL refuses a line width of 0, so the NaN shows up as GL_INVALID_VALUE. For the clear colour
    // 0 is a valid value, so it has to be read back.
    flush(w.op(kSelectContext, contextId).op(kClearColor, nan, 1.0f, nan, nan).op(44u /* lineWidth */, nan));
    EXPECT_EQ(gl().getError(), static_cast<GLenum>(GL_INVALID_VALUE));
    gl().makeContextCurrent();
    // Filled with 9 so that a query that wrote nothing could not pass for zeros.
    GLfloat colour[4] = {9, 9, 9, 9};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    EXPECT_EQ(std::vector<GLfloat>(colour, colour + 4), (std::vector<GLfloat>{0, 1, 0, 0}));
    // A recorded hint is checked as a direct one is.
    flush(w.op(43u /* hint */, 0x1234u, static_cast<uint32_t>(GL_NICEST)));
    EXPECT_EQ(gl().getError(), static_cast<GLenum>(GL_INVALID_ENUM));
}

TEST_F(GLBatchExecutorTest, SynchronousCallsTakeOnlyObjectsOfTheirKind) {
    StreamWriter w;
    // GL knows a name as a buffer or texture once it was bound.
    flush(w.op(kSelectContext, contextId).op(kCreateBuffer, slot(0)).op(kCreateTexture, slot(1)));
    flush(w.op(kBindBuffer, GL_ARRAY_BUFFER, slot(0)).op(kBindTexture, GL_TEXTURE_2D, slot(1)));
    EXPECT_TRUE(batch->isBuffer(object(0)));
    EXPECT_FALSE(batch->isTexture(object(0)));
    EXPECT_TRUE(batch->isTexture(object(1)));
    // Object 2 is in the pool but was never created into: an empty object answers false, as a null
    // one does.
    EXPECT_FALSE(batch->isBuffer(object(2)));
    EXPECT_FALSE(batch->isBuffer(nullptr));
    EXPECT_EQ(batch->getAttribLocation(object(0), "x"), -1);
    // bindBuffer with a texture binds none, which leaves the binding as it was.
    batch->bindBuffer(contextId, GL_ARRAY_BUFFER, object(0));
    batch->bindBuffer(contextId, GL_ARRAY_BUFFER, object(1));
    EXPECT_EQ(gl().boundArrayBuffer.get(), object(0)->recordAs<WebGLBuffer>());
}

// The synchronous bind names its own context entry. It may switch GL to that context for the call,
// but must not change the selection that the stream relies on.
TEST_F(GLBatchExecutorTest, BindBufferOnAnotherEntryLeavesTheCurrentOne) {
    NativeRef<WebGLRenderingContext> other = WebGLRenderingContextBase::create(false);
    const int otherId = batch->getContextBatchId(other.get(), true);
    StreamWriter w;
    // Each buffer is created while its own context is selected, since the bind below needs object
    // 1 to belong to the other one.
    flush(w.op(kSelectContext, contextId).op(kCreateBuffer, slot(0)).op(kSelectContext, otherId)
              .op(kCreateBuffer, slot(1)).op(kSelectContext, contextId));
    batch->bindBuffer(otherId, GL_ARRAY_BUFFER, object(1));
    EXPECT_EQ(other->boundArrayBuffer.get(), object(1)->recordAs<WebGLBuffer>());
    EXPECT_EQ(batch->currentContext(), batch->contextEntry(contextId));
    // The next command goes to the current entry's context, made current again.
    flush(w.op(kClear, GL_COLOR_BUFFER_BIT));
    EXPECT_EQ(pixel(), kExecRed);
    other = {};
}

TEST_F(GLBatchExecutorTest, BatchObjectsAreCappedPerCallAndLeaveTheTableWhenTheyGo) {
    EXPECT_TRUE(batch->nativeCreateBatchObj(0).empty());
    EXPECT_TRUE(batch->nativeCreateBatchObj(-5).empty());
    const size_t before = batch->liveObjects();
    {
        // The low 32 bits of this count are all zero, so a count cut to 32 bits would give no
        // objects instead of the cap.
        const std::vector<NativeRef<BatchObject>> many = batch->nativeCreateBatchObj(int64_t{1} << 40);
        EXPECT_EQ(many.size(), static_cast<size_t>(GLBatch::kMaxObjectsPerCall));
        EXPECT_TRUE(log.contains("WARNING", "batch objects asked for at once"));
        EXPECT_EQ(batch->liveObjects(), before + many.size());
    }
    // The vector held the only references, so at the end of the block the objects must have left
    // the table by themselves.
    EXPECT_EQ(batch->liveObjects(), before);
}

TEST_F(GLBatchExecutorTest, StreamOperandsNeverBecomeOutOfRangeGLCalls) {
    // Hostile values in every position reach the operations, which refuse them with GL errors.
    StreamWriter w;
    // These commands have all their operand words and only their values are wrong. They are
    // refused one by one and reading goes on, which the red of the last clear shows.
    w.op(kSelectContext, contextId).op(kVertexAttribPointer, 0xFFFFFFFF, 4, GL_FLOAT, 0, -4, -8);
    w.op(kDrawArrays, GL_TRIANGLES, -1, 0x7FFFFFFF).op(kDrawElements, GL_TRIANGLES, 0x7FFFFFFF, GL_UNSIGNED_SHORT, -2);
    w.op(kViewport, 0x7FFFFFFF, 0x7FFFFFFF, -1, -1).op(kScissor, -5, -5, 0x7FFFFFFF, 0x7FFFFFFF);
    w.op(kRenderbufferStorage, GL_RENDERBUFFER, GL_RGBA4, -1, 0x7FFFFFFF);
    // The scissor test is not enabled and a viewport does not limit a clear, so the odd boxes
    // above cannot keep the pixel from turning red.
    w.op(kClear, GL_COLOR_BUFFER_BIT);
    flush(w);
    EXPECT_NE(gl().getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(pixel(), kExecRed);
}

// A draw the direct call refuses is refused the same way from the stream: the same error, and no
// GL draw call at all (GL itself would read past a buffer, or client memory, unchecked).
TEST_F(GLBatchExecutorTest, RefusedDrawsReachNoGLDrawAndLeaveTheDirectCallsError) {
    // Keeps the program and the buffers of one run alive, so that a spoil function can delete them
    // and the draw still has something to refer to.
    struct Scene {
        NativeRef<WebGLProgram> program;
        Quad quad;
    };
    // The span points at the argument itself. With a literal it is good only until the end of the
    // calling expression, so pass it on and do not store it.
    const auto u16 = [](const uint16_t& value) { return std::span(reinterpret_cast<const uint8_t*>(&value), 2); };
    // Before the draw, spoil brings the scene into the state to be refused. The first word of draw
    // picks the command and the others are its operands in call order.
    struct Case {
        const char* name;
        std::function<void(WebGLRenderingContextBase&, Scene&)> spoil;
        std::vector<uint32_t> draw;  // the command, as the direct call's arguments too
        GLenum error;
    };
    const auto nothing = [](WebGLRenderingContextBase&, Scene&) {};
    const std::vector<uint32_t> quadArrays{kDrawArrays, GL_TRIANGLE_FAN, 0, 4};
    const std::vector<uint32_t> quadElements{kDrawElements, GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0};
    // The first two cases are controls that must draw. The others sit just past a limit: first 1
    // and count 4 need five vertices of four, 7 indices are asked of 6, the value 4 written at
    // byte 4 replaces the third index where 3 is the highest vertex, and offset 1 is no multiple
    // of a two-byte index.
    const Case cases[] = {
        {"drawArrays", nothing, quadArrays, GL_NO_ERROR},
        {"drawElements", nothing, quadElements, GL_NO_ERROR},
        {"count past the vertices", nothing, {kDrawArrays, GL_TRIANGLE_FAN, 1, 4}, GL_INVALID_OPERATION},
        {"count past the indices", nothing, {kDrawElements, GL_TRIANGLES, 7, GL_UNSIGNED_SHORT, 0}, GL_INVALID_OPERATION},
        {"an index past the vertices",
         [&](WebGLRenderingContextBase& gl, Scene&) { gl.bufferSubData(GL_ELEMENT_ARRAY_BUFFER, 4, u16(4)); },
         quadElements, GL_INVALID_OPERATION},
        {"no program", [](WebGLRenderingContextBase& gl, Scene&) { gl.useProgram(nullptr); }, quadArrays,
         GL_INVALID_OPERATION},
        {"a deleted program used again",
         [](WebGLRenderingContextBase& gl, Scene& s) {
             // Taken out of use first, because GL only marks a program for deletion while it is
             // current. The attempt to use it again may raise an error of its own, which is
             // drained before the draw.
             gl.useProgram(nullptr);
             gl.deleteProgram(s.program.get());
             gl.useProgram(s.program.get());
         },
         quadElements, GL_INVALID_OPERATION},
        {"the vertex buffer deleted", [](WebGLRenderingContextBase& gl, Scene& s) { gl.deleteBuffer(s.quad.vertices.get()); },
         quadArrays, GL_INVALID_OPERATION},
        {"a framebuffer with no attachment",
         [](WebGLRenderingContextBase& gl, Scene&) {
             // This reference ends with the lambda, so the case counts on the binding to last
             // until the draw.
             NativeRef<WebGLFramebuffer> framebuffer = gl.createFramebuffer();
             gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
         },
         quadElements, GL_INVALID_FRAMEBUFFER_OPERATION},
        {"a mode past TRIANGLE_FAN", nothing, {kDrawArrays, 7, 0, 4}, GL_INVALID_ENUM},
        {"a negative count", nothing, {kDrawArrays, GL_TRIANGLE_FAN, 0, static_cast<uint32_t>(-4)}, GL_INVALID_VALUE},
        {"an index type of FLOAT", nothing, {kDrawElements, GL_TRIANGLES, 6, GL_FLOAT, 0}, GL_INVALID_ENUM},
        {"an offset between indices", nothing, {kDrawElements, GL_TRIANGLES, 2, GL_UNSIGNED_SHORT, 1},
         GL_INVALID_OPERATION},
    };
    const auto glDraws = [](const std::vector<std::string>& calls) {
        return std::ranges::count_if(calls, [](const std::string& call) { return call.starts_with("glDraw"); });
    };
    for (const Case& c : cases) {
        for (const bool streamed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (streamed ? " from the stream" : " direct"));
            // Built anew for the direct and the streamed run, as spoil leaves a scene that cannot
            // be used again.
            Scene scene{texturedProgram(gl()), quad(gl(), -1, -1, 1, 1)};
            gl().useProgram(scene.program.get());
            c.spoil(gl(), scene);
            // Drains errors left by the setup or by spoil, so that the error checked below comes
            // from the draw alone.
            while (gl().getError() != GL_NO_ERROR) {}
            const std::vector<std::string> calls = callsOf([&] {
                if (streamed) {
                    StreamWriter w;
                    w.op(kSelectContext, contextId);
                    // The very words that the direct branch passes as arguments, so both routes
                    // are given the same numbers.
                    w.words.insert(w.words.end(), c.draw.begin(), c.draw.end());
                    flush(w);
                } else if (c.draw[0] == kDrawArrays) {
                    gl().drawArrays(c.draw[1], static_cast<GLint>(c.draw[2]), static_cast<GLsizei>(c.draw[3]));
                } else {
                    gl().drawElements(c.draw[1], static_cast<GLsizei>(c.draw[2]), c.draw[3], c.draw[4]);
                }
            });
            EXPECT_EQ(gl().getError(), c.error);
            EXPECT_EQ(glDraws(calls), c.error == GL_NO_ERROR ? 1 : 0);
            // Undoes the framebuffer case, which would otherwise make the draws of the next round
            // fail.
            gl().bindFramebuffer(GL_FRAMEBUFFER, nullptr);
        }
    }
}

}  // namespace
}  // namespace larch
