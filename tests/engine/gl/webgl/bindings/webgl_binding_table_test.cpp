// The WebGL binding tables seen from script: the classes and their `new` rules, the checked
// `this`, argument conversions and counts, object arguments of no or the wrong class, the members
// answered without an operation, the info and precision objects, and the extensions on Mesa.
#include "engine/gl/webgl/bindings/webgl_bindings.h"
#include "tests/support/script_fixture.h"
#include "tests/engine/gl/gl_call_log.h"
#include "tests/engine/gl/webgl/bindings/webgl_binding_fixture.h"
#include "tests/engine/gl/webgl/webgl_call_log.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace larch {
namespace {

using webgltest::webglScriptPrelude;

// Runs short script snippets against the bindings and judges them by the script value they give,
// by state read through the native objects, by recorded GL calls or by log lines. Each test starts
// its own engine with startScript() and then defines script globals, often through
// webglScriptPrelude or makeUniformProgram; later snippets in the same test use those globals and
// the GL state left by earlier ones, so their order matters. makeUniformProgram provides the
// program and locations that uniformFloats reads back from GL. An uncaught script exception yields
// only undefined and a log entry, so snippets that expect one catch it and return a string.
class WebGLBindingTableTest : public webgltest::WebGLScriptTest {
protected:
    // Count of log lines naming the GL function.
    static int countCalls(const std::vector<std::string>& calls, const std::string& name) {
        // The opening bracket ends the name, so a longer function name that merely begins the same
        // way is not counted.
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const std::string& call) { return call.starts_with(name + "("); }));
    }

    // A linked program with a vec2, a vec4 and an int uniform and one vec2 attribute.
    void makeUniformProgram() {
        // Both shaders really use their uniforms, because a linker may drop an unused one and its
        // location would then be null. The program is also made current here, as the uniform calls
        // act on the current program.
        eval(webglScriptPrelude(8, 8) +
             "function shader(type, text) { var s = gl.createShader(type); gl.shaderSource(s, text);"
             "  gl.compileShader(s); return s; }"
             "var program = gl.createProgram();"
             "gl.attachShader(program, shader(0x8B31, 'attribute vec2 a_position; uniform vec2 u_v2;"
             "  void main() { gl_Position = vec4(a_position + u_v2, 0.0, 1.0); }'));"
             "gl.attachShader(program, shader(0x8B30, 'precision mediump float; uniform vec4 u_v4;"
             "  uniform int u_i; void main() { gl_FragColor = u_v4 * float(u_i); }'));"
             "gl.linkProgram(program); gl.useProgram(program);"
             "var v2 = gl.getUniformLocation(program, 'u_v2'), v4 = gl.getUniformLocation(program, 'u_v4'),"
             "    vi = gl.getUniformLocation(program, 'u_i');");
        // The link status true converts to 1. A failed assertion leaves only this helper, not the
        // test that called it; the info log is then printed to show why.
        ASSERT_EQ(evalNumber("gl.getProgramParameter(program, 0x8B82)"), 1) << evalString("gl.getProgramInfoLog(program)");
    }

    // The float values of a uniform, read from GL.
    std::vector<float> uniformFloats(const std::string& location, int count) {
        // The native objects are looked up from the script globals `gl` and `program`, so
        // makeUniformProgram has to run first.
        WebGLRenderingContextBase* gl = nativeContext("gl");
        auto* program = jsc::nativeObjectOf<WebGLProgram>(ctx(), eval("program"));
        EXPECT_TRUE(gl && program);
        // Four floats hold the largest uniform used here, a vec4. GL writes only as many
        // components as the uniform has, and -1 marks those it did not write.
        std::vector<float> values(4, -1.0f);
        // EXPECT_TRUE does not return, so the null case leaves by hand. Four values of -1 match
        // none of the lists the tests expect, so the comparison fails as well.
        if (!gl || !program) return values;
        // glGetUniformfv works on whichever context is current, so this one is made current before
        // the raw call.
        gl->makeContextCurrent();
        auto* record = jsc::nativeObjectOf<WebGLUniformLocation>(ctx(), eval(location));
        EXPECT_TRUE(record);
        if (!record) return values;
        glGetUniformfv(program->name, record->glLocation(), values.data());
        // Cut to the uniform's own size so that whole vectors can be compared: for a vec2, GL
        // fills two entries and the two left at -1 are dropped.
        values.resize(static_cast<size_t>(count));
        return values;
    }
};

// These are looked up as properties of larch_native, so the spelling has to match the registered
// name exactly. The construction test covers only the classes listed here.
constexpr const char* kWebGLClassNames[] = {
    "WebGLObject",       "WebGLBuffer",      "WebGLFramebuffer",           "WebGLProgram",
    "WebGLRenderbuffer", "WebGLShader",      "WebGLTexture",               "WebGLExtension",
    "WebGLCompressedTextureETC1", "WebGLCompressedTexturePVRTC", "OES_texture_float", "OES_standard_derivatives",
    "WebGLRenderingContext", "WebGLUniformLocation",
};

TEST_F(WebGLBindingTableTest, EveryClassIsOnLarchNativeAndNoneCanBeConstructed) {
    startScript();
    for (const char* name : kWebGLClassNames) {
        const std::string constructor = std::string("larch_native.") + name;
        // A class missing from larch_native reads as undefined, which is no instance of Object, so
        // this also catches a name that was never registered.
        EXPECT_TRUE(evalBool(constructor + " instanceof Object")) << name;
        // The string joins the type, name and text of what was thrown, so a real TypeError object
        // is required; a thrown plain string would begin with "string:".
        EXPECT_EQ(evalString("(function () { try { new " + constructor + "(); return 'made'; }"
                             " catch (e) { return typeof e + ':' + e.name + ':' + e; } })()"),
                  "object:TypeError:TypeError: function is not a constructor")
            << name;
    }
    // Scripts get a context from this function, since `new` is refused for the context class as
    // well.
    EXPECT_EQ(evalString("typeof larch_native.WebGLRenderingContext.create"), "function");
}

TEST_F(WebGLBindingTableTest, ContextClassCarriesTheWholeTableAndObjectsTheirClasses) {
    startScript();
    eval(webglScriptPrelude(4, 4));
    // Walks the prototype chain from the context upwards, leaving out Object.prototype, and counts
    // each function name once. `seen` is a plain object, so names it inherits, such as constructor
    // and toString, already read as seen and are not counted. The total has to equal the table's
    // own count.
    EXPECT_EQ(evalNumber("var names = [], seen = {};"
                         "for (var o = gl; o; o = Object.getPrototypeOf(o))"
                         "  Object.getOwnPropertyNames(o).forEach(function (k) {"
                         "    if (!seen[k] && typeof gl[k] === 'function' && o !== Object.prototype) {"
                         "      seen[k] = 1; names.push(k); } });"
                         "names.length"),
              static_cast<double>(webglbinding::kWebGLContextFunctionCount));
    EXPECT_TRUE(evalBool("gl instanceof N.WebGLRenderingContext"));
    // Each pair holds the call that makes an object and the class the object must belong to.
    const char* objects[][2] = {{"createBuffer()", "WebGLBuffer"},         {"createFramebuffer()", "WebGLFramebuffer"},
                                {"createProgram()", "WebGLProgram"},       {"createRenderbuffer()", "WebGLRenderbuffer"},
                                {"createShader(0x8B31)", "WebGLShader"},   {"createTexture()", "WebGLTexture"}};
    for (const auto& [make, cls] : objects) {
        // The last clause keeps the other classes apart from WebGLTexture. For createTexture() the
        // comparison of names is false, so the clause passes; for createBuffer() it is true, so
        // the object must not be an instance of WebGLTexture.
        EXPECT_TRUE(evalBool("(function () { var o = gl." + std::string(make) + "; return o instanceof N." + cls +
                             " && o instanceof N.WebGLObject && !(o instanceof N.WebGLTexture && '" + cls +
                             "' !== 'WebGLTexture'); })()"))
            << make;
    }
}

// Adapters extend and replace members of the class's prototype; every context, made before or
// after, sees the change, and the prototype outlives its constructor.
TEST_F(WebGLBindingTableTest, FunctionsLiveOnThePrototypeScriptsMayChange) {
    startScript();
    // `create` is saved on its own so that contexts can still be made after the class is deleted
    // from larch_native further down.
    eval("var N = larch_native, P = N.WebGLRenderingContext.prototype, create = N.WebGLRenderingContext.create;"
         "var before = create(false), cleared = [];");
    // Own property names come in the order they were added, so the first four pin the start of the
    // table's order.
    EXPECT_EQ(evalString("Object.getOwnPropertyNames(P).slice(0, 4).join()"),
              "drawToDrawingBuffer,setCanvasWidth,setCanvasHeight,activeTexture");
    EXPECT_TRUE(evalBool("Object.getPrototypeOf(before) === P && !before.hasOwnProperty('clear')"));
    // instanceof follows the prototype chain: an object that merely inherits from a context counts
    // as one, while a texture, a plain object and a number do not.
    EXPECT_EQ(evalString("var C = N.WebGLRenderingContext; [before instanceof C, Object.create(before) instanceof C,"
                         " before.createTexture() instanceof C, ({}) instanceof C, 5 instanceof C].join()"),
              "true,true,false,false,false");
    // The replacement passes its own `this` on to the native function, which checks the receiver
    // and would do nothing without a context.
    eval("var nativeClear = P.clear; P.clear = function (mask) { cleared.push(mask); nativeClear.call(this, mask); };");
    // One context was made before the change and one after, and both calls reach the replacement:
    // 0x4000 is 16384 and 0x100 is 256.
    EXPECT_EQ(evalString("before.clear(0x4000); create(false).clear(0x100); cleared.join()"), "16384,256");
    eval("delete N.WebGLRenderingContext; P = null; before = null;");
    ScriptObject::releaseRecentWrappers();
    for (int collection = 0; collection < 3; ++collection) JSSynchronousGarbageCollectForDebugging(ctx());
    // A context made after the collections still finds both a native member and the replaced clear
    // on its prototype.
    EXPECT_EQ(evalString("var after = create(false); [typeof after.drawArrays, typeof after.clear].join()"),
              "function,function");
}

TEST_F(WebGLBindingTableTest, CreateAttachesOnlyWhenAsked) {
    startScript();
    // Passing true attaches the context to GL at once, and it becomes the owner of the primary GL
    // context.
    WebGLRenderingContextBase* attached = nativeContext("larch_native.WebGLRenderingContext.create(true)");
    ASSERT_NE(attached, nullptr);
    EXPECT_NE(attached->glContext, nullptr);
    EXPECT_EQ(primary()->owner, attached);
    // A missing argument converts to false, so the object exists but has no GL context yet.
    WebGLRenderingContextBase* later = nativeContext("larch_native.WebGLRenderingContext.create()");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->glContext, nullptr);
}

TEST_F(WebGLBindingTableTest, ThisOfAnotherClassDoesNothing) {
    startScript();
    eval("var N = larch_native; var gl = N.WebGLRenderingContext.create(false);"
         "var other = N.WebGLRenderingContext.create(false); var texture = gl.createTexture();");
    // The receivers are a plain object, an engine object of another class, null and a number. A
    // proper call would give a boolean from isContextLost and a number from getError, so undefined
    // shows that no operation answered. If any call threw, the joined string would not be made at
    // all.
    EXPECT_EQ(evalString("[typeof gl.clear.call({}, 0x4000), typeof gl.clear.call(texture, 0x4000),"
                         " typeof gl.getShaderSource.call({}), typeof gl.isContextLost.call(texture),"
                         " typeof gl.getError.call(null), typeof gl.createTexture.call(5)].join()"),
                  "undefined,undefined,undefined,undefined,undefined,undefined");
    // The context the calls were not made on was never touched, so it never attached.
    WebGLRenderingContextBase* untouched = nativeContext("other");
    ASSERT_NE(untouched, nullptr);
    EXPECT_EQ(untouched->glContext, nullptr);
}

// Each row: the arguments, the script that reads the effect back, and what it gives.
struct WebGLConversionCase {
    // Run as a statement; it may hold two calls, the first of which sets a known value for the
    // second to change or leave.
    const char* call;
    const char* readBack;
    // Compared as text, so numbers, booleans and joined lists all fit one field.
    const char* expected;
};

// The rows share one context and run in order, so a row can rest on what an earlier one left: the
// last expects offset 0 because the NaN row before it set that.
TEST_F(WebGLBindingTableTest, ArgumentsConvertByKind) {
    startScript();
    // A buffer is bound first because WebGL refuses a vertexAttribPointer call with a non-zero
    // offset when no array buffer is bound.
    eval(webglScriptPrelude(4, 4) + "gl.bindBuffer(ARRAY_BUFFER, gl.createBuffer());"
                                    "function floats(v) { return Array.prototype.join.call(v, ','); }");
    // The integer rows worked out: 4294967304 is 2^32 + 8 and gives 8; -4294967294 is -2^32 + 2
    // and gives 2; '3317' is 0x0CF5 in decimal. NaN becomes 0, which is no valid alignment, so the
    // 4 set just before stays. Among the floats, [0.5] becomes the string '0.5' and then 0.5.
    const WebGLConversionCase cases[] = {
        // float: missing and non-numbers read 0, true 1; beyond single precision is infinite.
        {"gl.clearColor()", "floats(gl.getParameter(0x0C22))", "0,0,0,0"},
        {"gl.clearColor('x', NaN, 1, true)", "floats(gl.getParameter(0x0C22))", "0,0,1,1"},
        {"gl.clearColor(0.25, '0.5', null, undefined)", "floats(gl.getParameter(0x0C22))", "0.25,0.5,0,0"},
        // Kept within 0..1, as WebGL 1 keeps colours.
        {"gl.clearColor(1e40, -1e40, {}, [0.5])", "floats(gl.getParameter(0x0C22))", "1,0,0,0.5"},
        // int: ToInt32 (truncated toward zero, modulo 2^32); an invalid alignment is refused.
        {"gl.pixelStorei(0x0CF5, 4); gl.pixelStorei(0x0CF5, '2.9')", "gl.getParameter(0x0CF5)", "2"},
        {"gl.pixelStorei(0x0CF5, 4); gl.pixelStorei(0x0CF5, true)", "gl.getParameter(0x0CF5)", "1"},
        {"gl.pixelStorei(0x0CF5, 4); gl.pixelStorei(0x0CF5, 4294967304)", "gl.getParameter(0x0CF5)", "8"},
        {"gl.pixelStorei(0x0CF5, 4); gl.pixelStorei(0x0CF5, -4294967294)", "gl.getParameter(0x0CF5)", "2"},
        {"gl.pixelStorei(0x0CF5, 4); gl.pixelStorei(0x0CF5, NaN)", "gl.getParameter(0x0CF5)", "4"},
        // The pname is an int too: a string naming the enum works.
        {"gl.pixelStorei('3317', 2)", "gl.getParameter(0x0CF5)", "2"},
        // bool.
        {"gl.depthMask('')", "gl.getParameter(0x0B72)", "false"},
        {"gl.depthMask({})", "gl.getParameter(0x0B72)", "true"},
        {"gl.depthMask()", "gl.getParameter(0x0B72)", "false"},
        {"gl.depthMask('0')", "gl.getParameter(0x0B72)", "true"},
        // offset: truncated to 64 bits, NaN 0, out of range saturated.
        {"gl.vertexAttribPointer(0, 2, FLOAT, false, 16, 8.9)", "gl.getVertexAttribOffset(0, 0x8645)", "8"},
        {"gl.vertexAttribPointer(0, 2, FLOAT, false, 16, '16')", "gl.getVertexAttribOffset(0, 0x8645)", "16"},
        {"gl.vertexAttribPointer(0, 2, FLOAT, false, 16, NaN)", "gl.getVertexAttribOffset(0, 0x8645)", "0"},
        // Byte components, so that the saturated offset is aligned: past 32 bits it is refused, as a
        // browser refuses it, and the earlier offset stays.
        {"gl.vertexAttribPointer(0, 2, UNSIGNED_BYTE, false, 16, 1e300)",
         "gl.getVertexAttribOffset(0, 0x8645)", "0"},
    };
    for (const WebGLConversionCase& row : cases) {
        eval(row.call);
        EXPECT_EQ(evalString(row.readBack), row.expected) << row.call;
    }
    // A throwing row would not stop the loop, so the log is checked once after all of them.
    EXPECT_FALSE(loggedTag("ERROR")) << "a conversion made a script error";
}

TEST_F(WebGLBindingTableTest, UniformArraysConvertPlainArraysAndOtherTypedArrays) {
    startScript();
    makeUniformProgram();
    // An element that is not a number is stored as 0, not as NaN.
    eval("gl.uniform2fv(v2, [1, 'x'])");
    EXPECT_EQ(uniformFloats("v2", 2), (std::vector<float>{1, 0}));
    // Another typed array is read as a sequence of numbers, as a browser reads it.
    eval("gl.uniform2fv(v2, new Int32Array([5, 6]))");
    EXPECT_EQ(uniformFloats("v2", 2), (std::vector<float>{5, 6}));
    eval("gl.uniform2fv(v2, new Float64Array([0.5, -2]))");
    EXPECT_EQ(uniformFloats("v2", 2), (std::vector<float>{0.5, -2}));
    // An ArrayBuffer and a DataView are no sequence: nothing reaches the uniform.
    eval("gl.uniform2fv(v2, new ArrayBuffer(8)); gl.uniform2fv(v2, new DataView(new ArrayBuffer(8)))");
    // The values are still those of the Float64Array step, so this check depends on that step
    // having run just before.
    EXPECT_EQ(uniformFloats("v2", 2), (std::vector<float>{0.5, -2}));
    eval("gl.uniform2fv(v2, new Float32Array([7, 8]))");
    EXPECT_EQ(uniformFloats("v2", 2), (std::vector<float>{7, 8}));
    // Single components convert as numbers do: '1' and true give 1, null gives 0, and 'x' is
    // stored as 0.
    eval("gl.uniform4f(v4, '1', true, null, 'x')");
    EXPECT_EQ(uniformFloats("v4", 4), (std::vector<float>{1, 1, 0, 0}));
    // Integer uniforms drop the fraction, from a plain array here and from a Float32Array in the
    // next step; GL then returns the int as a float.
    eval("gl.uniform1iv(vi, [2.7])");
    EXPECT_EQ(uniformFloats("vi", 1), (std::vector<float>{2}));
    eval("gl.uniform1iv(vi, new Float32Array([9.5]))");
    EXPECT_EQ(uniformFloats("vi", 1), (std::vector<float>{9}));
    // -4294967295 is -2^32 + 1, so it wraps to 1 modulo 2^32.
    eval("gl.uniform1i(vi, -4294967295)");
    EXPECT_EQ(uniformFloats("vi", 1), (std::vector<float>{1}));
}

TEST_F(WebGLBindingTableTest, ObjectArgumentsOfNoneOrAnotherClassOrNoObjectAtAll) {
    startScript();
    // The buffer is bound at once because GL does not count a generated name as a buffer until its
    // first binding, and isBuffer is asked about it later. thrown() turns a call into the name of
    // its exception, or 'nothing'.
    eval(webglScriptPrelude(4, 4) +
         "var texture = gl.createTexture(), buffer = gl.createBuffer(), shader = gl.createShader(0x8B31);"
         "gl.bindBuffer(ARRAY_BUFFER, buffer);"
         "function thrown(call) { try { call(); return 'nothing'; } catch (e) { return e.name; } }");
    for (const char* none : {"null", "undefined"}) {
        // The texture is bound anew in each round, so that the null read back afterwards can only
        // come from the unbinding call.
        eval("gl.bindTexture(TEXTURE_2D, texture)");
        // 0x8069 asks for the bound 2D texture. The strict comparison needs the very same script
        // object back, not a new wrapper for the same texture.
        ASSERT_TRUE(evalBool("gl.getParameter(0x8069) === texture"));
        eval(std::string("gl.bindTexture(TEXTURE_2D, ") + none + ")");
        EXPECT_TRUE(evalBool("gl.getParameter(0x8069) === null")) << none;
    }
    // An engine object of another interface, or a value that is no engine object at all, is a
    // TypeError, as in a browser, and changes nothing.
    for (const char* other : {"buffer", "shader", "gl", "{}", "7", "'texture'", "[texture]", "Object.create(texture)"}) {
        eval("gl.bindTexture(TEXTURE_2D, texture)");
        // Object.create(texture) inherits everything from a texture but is not an engine object
        // itself, and [texture] only contains one, so neither passes.
        EXPECT_EQ(evalString(std::string("thrown(function () { gl.bindTexture(TEXTURE_2D, ") + other + "); })"),
                  "TypeError")
            << other;
        // The argument is checked before anything is bound, so the earlier binding survives the
        // exception.
        EXPECT_TRUE(evalBool("gl.getParameter(0x8069) === texture")) << other;
    }
    // A record of another kind is never used as the kind asked for.
    EXPECT_EQ(evalString("[thrown(function () { gl.deleteTexture(buffer); }), thrown(function () { gl.deleteProgram(shader); }),"
                         " thrown(function () { gl.deleteShader(buffer); }), thrown(function () { gl.useProgram(texture); }),"
                         " thrown(function () { gl.isBuffer(texture); })].join()"),
              "TypeError,TypeError,TypeError,TypeError,TypeError");
    // The refused delete calls must have left all three objects alive.
    EXPECT_TRUE(evalBool("gl.isBuffer(buffer) && gl.isShader(shader) && gl.isTexture(texture)"));
    // 0x8B8D asks for the current program; it is still null, so useProgram did not take the
    // texture.
    EXPECT_TRUE(evalBool("gl.getParameter(0x8B8D) === null"));
    // The is... queries check their argument in the same way: a plain object throws and does not
    // simply answer false.
    EXPECT_EQ(evalString("thrown(function () { gl.isShader({}); })"), "TypeError");
}

TEST_F(WebGLBindingTableTest, TexImage2DActsOnlyOnItsTwoArgumentCounts) {
    startScript();
    // A texture has to be bound for an upload to be accepted, so that only the argument count
    // decides what reaches GL.
    eval(webglScriptPrelude(4, 4) + "gl.bindTexture(TEXTURE_2D, gl.createTexture());");
    webgltest::startCallLog();
    // texImage2D takes 6 or 9 arguments and texSubImage2D 7 or 9. These calls pass 7, 8, 8 and 6,
    // so none of them matches a form.
    eval("gl.texImage2D(TEXTURE_2D, 0, RGBA, 1, 1, 0, RGBA);"
         "gl.texImage2D(TEXTURE_2D, 0, RGBA, 1, 1, 0, RGBA, UNSIGNED_BYTE);"
         "gl.texSubImage2D(TEXTURE_2D, 0, 0, 0, 1, 1, RGBA, UNSIGNED_BYTE);"
         "gl.texSubImage2D(TEXTURE_2D, 0, 0, 0, RGBA, UNSIGNED_BYTE);");
    std::vector<std::string> calls = webgltest::stopCallLog();
    EXPECT_EQ(countCalls(calls, "glTexImage2D"), 0);
    EXPECT_EQ(countCalls(calls, "glTexSubImage2D"), 0);

    // A new recording keeps the counts of the accepted calls apart from those of the refused ones.
    webgltest::startCallLog();
    // The calls pass 9, 6 and 9 arguments. texSubImage2D comes last because it can only change a
    // level that an earlier texImage2D has defined.
    eval("gl.texImage2D(TEXTURE_2D, 0, RGBA, 1, 1, 0, RGBA, UNSIGNED_BYTE, new Uint8Array([1, 2, 3, 4]));"
         "gl.texImage2D(TEXTURE_2D, 0, RGBA, RGBA, UNSIGNED_BYTE, {});"
         "gl.texSubImage2D(TEXTURE_2D, 0, 0, 0, 1, 1, RGBA, UNSIGNED_BYTE, new Uint8Array(4));");
    calls = webgltest::stopCallLog();
    // The pixel form uploads its data; the image form without an image uploads one clear pixel.
    EXPECT_EQ(countCalls(calls, "glTexImage2D"), 2);
    EXPECT_EQ(countCalls(calls, "glTexSubImage2D"), 1);
}

TEST_F(WebGLBindingTableTest, MembersWithoutAnOperationAnswerTheirFixedValues) {
    startScript();
    // The shader is never compiled, as its source can be read back without that, and the program
    // is left without shaders for the question about attached ones.
    eval(webglScriptPrelude(4, 4) + "var p = gl.createProgram(), s = gl.createShader(0x8B31);"
                                    "gl.shaderSource(s, 'void main() {}');");
    EXPECT_EQ(evalString("JSON.stringify([gl.getShaderSource(s), gl.isContextLost()])"),
              "[\"void main() {}\",false]");
    // The getters answer: attribute 0 is not enabled, the program has no shaders yet, and the
    // default framebuffer has no attachments to ask about (null, with INVALID_OPERATION); getUniform
    // takes no null location, as in a browser.
    EXPECT_EQ(evalString("[gl.getVertexAttrib(0, 0x8622),"
                         " gl.getAttachedShaders(p).length, typeof gl.getContextAttributes(),"
                         " gl.getFramebufferAttachmentParameter(0x8D40, 0x8CE0, 0x8CD0), gl.getError()].join()"),
              "false,0,object,,1282");
    // 'answered' would show that the call returned, so the test tells an exception from a null
    // result.
    EXPECT_EQ(evalString("try { gl.getUniform(p, null); 'answered' } catch (e) { e.name }"), "TypeError");
    // Unsigned results stay unsigned; a context with no error answers 0.
    EXPECT_EQ(evalNumber("gl.checkFramebufferStatus(0x8D40)"), 0x8CD5);
    // Reading the error also clears it, so the INVALID_OPERATION was used up by the getError call
    // in the list above, and 0 means that nothing later raised another.
    EXPECT_EQ(evalNumber("gl.getError()"), 0);
}

TEST_F(WebGLBindingTableTest, InfoAndPrecisionObjectsHaveTheirMembersInOrder) {
    startScript();
    makeUniformProgram();
    // JSON keeps the members in the order they were added, so the text checks order as well as
    // values. 35664 is 0x8B50, the type of a vec2 of floats.
    EXPECT_EQ(evalString("JSON.stringify(gl.getActiveAttrib(program, 0))"),
              "{\"name\":\"a_position\",\"size\":1,\"type\":35664}");
    // An index past the last attribute gives null, not an object with empty members.
    EXPECT_EQ(evalString("JSON.stringify(gl.getActiveAttrib(program, 99))"), "null");
    EXPECT_EQ(evalString("(function () { try { gl.getActiveUniform(gl.createTexture(), 0); return 'taken'; }"
                         " catch (e) { return e.name; } })()"),
              "TypeError");
    // GL does not fix the order in which uniforms are numbered, so the names are sorted before
    // they are compared.
    EXPECT_EQ(evalString("var names = []; for (var i = 0; i < 3; i++) names.push(gl.getActiveUniform(program, i).name);"
                         "names.sort().join()"),
              "u_i,u_v2,u_v4");
    // This asks about high precision floats in a fragment shader. The numbers depend on the
    // driver, so only their sign is checked, while the member names and their order are exact.
    EXPECT_EQ(evalString("var f = gl.getShaderPrecisionFormat(0x8B30, 0x8DF2); Object.keys(f).join() + ':' +"
                         " (f.precision > 0 && f.rangeMax > 0)"),
              "rangeMin,rangeMax,precision:true");
}

TEST_F(WebGLBindingTableTest, SupportedExtensionsOnMesaEachGiveOneObjectPerContext) {
    startScript();
    eval(webglScriptPrelude(4, 4));
    WebGLRenderingContextBase* gl = nativeContext("gl");
    ASSERT_NE(gl, nullptr);
    // The native list is the reference for the whole test, because which extensions exist depends
    // on the driver. It is held by reference, and the script global `gl` keeps the context alive.
    const std::vector<std::string>& supported = gl->extensionRegistry().supportedList();
    std::string joined;
    for (const std::string& name : supported) joined += (joined.empty() ? "" : ",") + name;
    EXPECT_EQ(evalString("gl.getSupportedExtensions().join()"), joined);
    EXPECT_TRUE(evalBool("Array.isArray(gl.getSupportedExtensions())"));

    // Pairs the name without a vendor prefix with the class its object must have. For the two OES
    // extensions both are the same.
    const std::pair<const char*, const char*> classes[] = {
        {"WEBGL_compressed_texture_pvrtc", "WebGLCompressedTexturePVRTC"},
        {"WEBGL_compressed_texture_etc1", "WebGLCompressedTextureETC1"},
        {"OES_texture_float", "OES_texture_float"},
        {"OES_standard_derivatives", "OES_standard_derivatives"},
    };
    for (const auto& [name, cls] : classes) {
        const bool offered = std::find(supported.begin(), supported.end(), name) != supported.end();
        const std::string get = std::string("gl.getExtension('WEBKIT_") + name + "')";
        if (!offered) {
            // An extension the driver lacks must give null, and the object checks below are
            // skipped for it.
            EXPECT_TRUE(evalBool(get + " === null")) << name;
            continue;
        }
        // The lookup uses the WEBKIT_ prefix, yet getExtensionName must answer with the name
        // without it.
        EXPECT_TRUE(evalBool("(function () { var e = " + get + "; return e instanceof N." + cls +
                             " && e instanceof N.WebGLExtension && e.getExtensionName() === '" + name + "'; })()"))
            << name;
        // As in a browser: one object per context, whatever the case of the name asked for.
        std::string lower(name);
        // The character goes through unsigned char because std::tolower is undefined for negative
        // values other than EOF.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // The mark set on the first object must be readable on the second, so both are one object
        // and not equal copies. The prefixed name leads to that object too, while another context
        // gets its own.
        EXPECT_TRUE(evalBool("(function () { var e = gl.getExtension('" + std::string(name) +
                             "'); e.mark = 7; var again = gl.getExtension('" + lower +
                             "'); var other = N.WebGLRenderingContext.create(false).getExtension('" + name +
                             "'); return again === e && again.mark === 7 && " + get +
                             " === e && other !== null && other !== e; })()"))
            << name;
    }
    // Emptied so that the warning looked for next can only come from the call that follows.
    log.clear();
    EXPECT_TRUE(evalBool("gl.getExtension('EXT_texture_filter_anisotropic') === null"));
    EXPECT_TRUE(logged("WARNING", "WebGLRenderingContextBase::getExtension EXT_texture_filter_anisotropic not implemented!"));
    // A name with two prefixes stacked is not reduced to the extension at its end.
    EXPECT_TRUE(evalBool("gl.getExtension('MOZ_WEBKIT_OES_standard_derivatives') === null"));
    // getExtensionName checks its `this` like every member.
    if (!supported.empty()) {
        // The call is made on a plain object and must give undefined without throwing. The first
        // supported extension serves as the example, which is why the list must not be empty.
        EXPECT_EQ(evalString("typeof gl.getExtension('" + supported.front() + "').getExtensionName.call({})"),
                  "undefined");
    }
}

}  // namespace
}  // namespace larch
