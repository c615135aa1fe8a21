// The script class WebGLRenderingContext: one callback per script function, each converting its
// arguments and forwarding to the context operation of the same name, and the class-level
// "create". The table at the end is the class's function table, in script order, put on the
// class's prototype.
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/predefined_names.h"
#include "engine/core/script/typed_array_args.h"
#include "engine/gl/data_url_args.h"
#include "engine/gl/image.h"
#include "engine/gl/webgl/batch/canvas2d_batch_target.h"
#include "engine/gl/webgl/bindings/webgl_binding_args.h"
#include "engine/gl/webgl/bindings/webgl_bindings.h"

#include <array>
#include <optional>
#include <vector>

namespace larch::webglbinding {
namespace {

using WebGLBase = WebGLRenderingContextBase;

// Turns script calls on a WebGL context into calls on WebGLRenderingContextBase. Most rows of the
// function table name a context operation and let Forward carry the call; the callbacks written
// out here deal with forms chosen by argument count, arguments checked before use and results
// built as script objects. webglCreateContext makes a native context from a script attributes
// object and returns its wrapper, and the table's callbacks then receive such a context as gl.
// registerWebGLContextClass joins the parts: it makes the class if there is none yet, then
// registers create and the table for the given target.
JSValueRef webglIsContextLost(JSContextRef ctx, WebGLBase& gl, size_t, const JSValueRef[]) {
    return ScriptNumbers::boolean(ctx, gl.isContextLost());
}

// A lost context supports nothing: null, as a browser answers.
JSValueRef webglGetSupportedExtensions(JSContextRef ctx, WebGLBase& gl, size_t, const JSValueRef[]) {
    // The test comes before the list is built, so a script can tell a lost context (null) from a
    // live one that supports nothing (an empty array).
    if (gl.isContextLost()) return JSValueMakeNull(ctx);
    return jsc::makeStringArray(ctx, gl.getSupportedExtensions());
}

// The attributes in force, as a new plain object each time (a page may change what it is given).
JSValueRef webglGetContextAttributes(JSContextRef ctx, WebGLBase& gl, size_t, const JSValueRef[]) {
    // Held by value, so the six flags below come from one reading of the context.
    const WebGLContextAttributes attributes = gl.contextAttributes();
    JSObjectRef object = jsc::makeObject(ctx);
    // The first six rows come from the context. The last two are fixed, and webglAttributesFrom
    // does not look for them either: a page that asked for desynchronized: true still reads false
    // here. powerPreference is fixed in the same way, as "default".
    const std::pair<const char*, bool> flags[] = {{"alpha", attributes.alpha},
                                                  {"depth", attributes.depth},
                                                  {"stencil", attributes.stencil},
                                                  {"antialias", attributes.antialias},
                                                  {"premultipliedAlpha", attributes.premultipliedAlpha},
                                                  {"preserveDrawingBuffer", attributes.preserveDrawingBuffer},
                                                  {"failIfMajorPerformanceCaveat", false},
                                                  {"desynchronized", false}};
    for (const auto& [name, value] : flags) jsc::setPropertyByName(ctx, object, name, ScriptNumbers::boolean(ctx, value));
    jsc::setPropertyByName(ctx, object, "powerPreference", jsc::makeScriptString(ctx, "default"));
    return object;
}

// The source of an image form that is not an image: an ImageData (or an object like it) with a
// width, a height and RGBA bytes in `data`, or a canvas's context, whose picture is read.
struct WebGLRGBASource {
    // Sorts the value and loads its pixels at once. No value, a non-object or an Image leaves read
    // false, which sends the caller on to its image form. The callers pass nullptr when the
    // argument count is not that of an image form, so the value is never looked up in argv for a
    // count that does not fit.
    WebGLRGBASource(JSContextRef ctx, JSValueRef value) {
        if (!value || !JSValueIsObject(ctx, value) || jsc::nativeObjectOf<Image>(ctx, value)) return;
        // A wrapped native object is settled in this block and never reaches the property lookups
        // below. One that is neither kind of canvas context, or whose readPicture reports failure,
        // leaves read false.
        if (ScriptObject* native = jsc::wrappedObject(ctx, value)) {
            if (auto* canvas = native->as<Canvas2DBatchTarget>()) read = canvas->readPicture(picture, width, height);
            if (auto* webgl = native->as<WebGLBase>()) read = webgl->readPicture(picture, width, height);
            return;
        }
        // From here on the value is a script object with no native behind it, and the presence of
        // data alone decides: an object without it is not a source. A real ImageData of 2 by 2
        // gives width 2, height 2 and 2 * 2 * 4 = 16 bytes.
        JSObjectRef object = JSValueToObject(ctx, value, nullptr);
        JSValueRef data = jsc::getScriptPropertyByName(ctx, object, "data");
        if (!data || JSValueIsUndefined(ctx, data)) return;
        // Built in place only once data is known to exist. That bytes holds a value is also what
        // rgba() goes by, so it must stay empty for the canvas forms.
        bytes.emplace(ctx, data);
        width = Arg<int>(ctx, jsc::getScriptPropertyByName(ctx, object, "width")).get();
        height = Arg<int>(ctx, jsc::getScriptPropertyByName(ctx, object, "height")).get();
        read = true;
    }
    // Returns a view, not a copy: it points into bytes or picture, so it must not outlive this
    // object. The callers declare the source in an if condition, which keeps it alive to the end
    // of the whole if/else chain and so through the upload call.
    std::span<const uint8_t> rgba() const { return bytes ? bytes->get() : std::span<const uint8_t>(picture); }
    // Set for the ImageData form only; empty for a canvas, whose pixels are in picture.
    std::optional<Arg<std::span<const uint8_t>>> bytes;
    // Filled by readPicture for a canvas's context, and owned here because the view from rgba()
    // needs storage that lasts through the upload.
    std::vector<uint8_t> picture;
    // The one member to test first: width, height and rgba() describe a picture only when this is
    // true.
    bool read = false;
    int width = 0;
    int height = 0;
};

// texImage2D: nine arguments give the pixel form, six the image form (or the RGBA form when the
// source is an ImageData), any other count nothing.
JSValueRef webglTexImage2D(JSContextRef ctx, WebGLBase& gl, size_t argc, const JSValueRef argv[]) {
    // The count alone picks the pixel form, whatever the types of the arguments. It has to be
    // tested before argv[8] is touched, since argv holds only argc values.
    if (argc == 9) {
        ArgList<unsigned, int, int, int, int, int, unsigned, unsigned> args(ctx, argc, argv);
        // The ninth argument stays out of the ArgList because the context needs two things from
        // it, the bytes and the element kind of the array they came from. The object is a named
        // local so that its span is still valid during the call below.
        const TypedArrayArg pixels(ctx, argv[8]);
        gl.texImage2D(args.get<0>(), args.get<1>(), args.get<2>(), args.get<3>(), args.get<4>(), args.get<5>(),
                      args.get<6>(), args.get<7>(), pixels.span(), pixels.elementKind());
    } else if (const WebGLRGBASource source(ctx, argc == 6 ? argv[5] : nullptr); source.read) {
        // Only the first five of the six arguments are converted; the sixth is already in source,
        // which also supplies the size the script did not pass. With a 2 by 2 ImageData the
        // context receives the five values, then 2, 2 and the 16 bytes.
        ArgList<unsigned, int, int, unsigned, unsigned> args(ctx, argc, argv);
        gl.texImage2DWithRGBA(args.get<0>(), args.get<1>(), args.get<2>(), args.get<3>(), args.get<4>(),
                              source.width, source.height, source.rgba());
    } else if (argc == 6) {
        // Reached with six arguments when the last was not read as RGBA: an Image, or a value that
        // no form above accepted. It is converted as an Image* and the context operation decides
        // what to do with the result.
        ArgList<unsigned, int, unsigned, unsigned, unsigned, Image*> args(ctx, argc, argv);
        args.apply(gl, &WebGLBase::texImage2DWithImage);
    }
    return nullptr;
}

// texSubImage2D: nine arguments give the pixel form, seven the image form.
JSValueRef webglTexSubImage2D(JSContextRef ctx, WebGLBase& gl, size_t argc, const JSValueRef argv[]) {
    // Same branch order as webglTexImage2D, and it matters for the same reason: argv[8] exists
    // only when the count is nine.
    if (argc == 9) {
        ArgList<unsigned, int, int, int, int, int, unsigned, unsigned> args(ctx, argc, argv);
        // Kept as a named local for the length of the call, since the span passed below refers to
        // what it holds.
        const TypedArrayArg pixels(ctx, argv[8]);
        gl.texSubImage2D(args.get<0>(), args.get<1>(), args.get<2>(), args.get<3>(), args.get<4>(), args.get<5>(),
                         args.get<6>(), args.get<7>(), pixels.span(), pixels.elementKind());
    } else if (const WebGLRGBASource source(ctx, argc == 7 ? argv[6] : nullptr); source.read) {
        // This form takes two offsets where texImage2D takes one internal format, hence seven
        // arguments with the source at index 6 instead of six with it at index 5. The first six
        // are converted here. A call with, say, eight arguments gets a source built from nullptr,
        // fails both remaining tests and does nothing.
        ArgList<unsigned, int, int, int, unsigned, unsigned> args(ctx, argc, argv);
        gl.texSubImage2DWithRGBA(args.get<0>(), args.get<1>(), args.get<2>(), args.get<3>(), args.get<4>(),
                                 args.get<5>(), source.width, source.height, source.rgba());
    } else if (argc == 7) {
        // The image form for a seventh argument that was not read as RGBA, converted together with
        // the six numbers and handed to the context in script order.
        ArgList<unsigned, int, int, int, unsigned, unsigned, Image*> args(ctx, argc, argv);
        args.apply(gl, &WebGLBase::texSubImage2DWithImage);
    }
    return nullptr;
}

// readPixels writes straight into a typed array; a plain array gets the bytes when the call ends,
// and stays as it was when the read is refused.
JSValueRef webglReadPixels(JSContextRef ctx, WebGLBase& gl, size_t argc, const JSValueRef argv[]) {
    // The argument count is not checked in this function, so each value is fetched through argAt,
    // which is given argc, and not by indexing argv.
    const Arg<int> x(ctx, ScriptNumbers::argAt(ctx, argc, argv, 0));
    const Arg<int> y(ctx, ScriptNumbers::argAt(ctx, argc, argv, 1));
    const Arg<int> width(ctx, ScriptNumbers::argAt(ctx, argc, argv, 2));
    const Arg<int> height(ctx, ScriptNumbers::argAt(ctx, argc, argv, 3));
    const Arg<unsigned> format(ctx, ScriptNumbers::argAt(ctx, argc, argv, 4));
    const Arg<unsigned> type(ctx, ScriptNumbers::argAt(ctx, argc, argv, 5));
    // Made after the six numbers are converted, so that no conversion stands between taking the
    // destination and the read that fills it.
    OutByteArrayArg out(ctx, ScriptNumbers::argAt(ctx, argc, argv, 6));
    // The element kind goes along with the memory, so the context can judge the destination array
    // against the requested type. A plain array is filled from out when out ends, so a refusal
    // must be recorded with discard before the return; without it the array would be overwritten
    // although nothing was read.
    if (!gl.readPixels(x.get(), y.get(), width.get(), height.get(), format.get(), type.get(), out.writable(),
                       out.elementKind()))
        out.discard();
    return nullptr;
}

// getParameter; COLOR_WRITEMASK is an array of four booleans, as in a browser.
JSValueRef webglGetParameter(JSContextRef ctx, WebGLBase& gl, size_t argc, const JSValueRef argv[]) {
    const Arg<unsigned> pname(ctx, ScriptNumbers::argAt(ctx, argc, argv, 0));
    // Every other name has its answer converted by toJSValue in one step. The colour mask is four
    // values and comes from its own query, so it is turned into an array by hand below.
    if (pname.get() != GL_COLOR_WRITEMASK) return jsc::toJSValue(ctx, gl.getParameter(pname.get()));
    const std::array<bool, 4> mask = gl.colorWriteMask();
    std::array<JSValueRef, 4> values{};
    // Keeps the order in which colorWriteMask gives its values: a mask of true, true, true, false
    // becomes the script array [true, true, true, false].
    for (size_t i = 0; i < values.size(); ++i) values[i] = ScriptNumbers::boolean(ctx, mask[i]);
    JSObjectRef array = jsc::makeArray(ctx, values.size(), values.data());
    // When no array could be made the script gets null, not an empty C++ pointer.
    return array ? static_cast<JSValueRef>(array) : JSValueMakeNull(ctx);
}

// {name, size, type}, set in that order; an index the program lacks gives "", 0 and 0.
JSValueRef webglInfoObject(JSContextRef ctx, const GLActiveInfo& info) {
    // Called only after a query has succeeded. For an index the program lacks, webglActiveInfo has
    // already answered null, so no object with empty members is built on that path.
    JSObjectRef object = jsc::makeObject(ctx);
    jsc::setProperty(ctx, object, jsc::predefinedName(jsc::kNameName), jsc::makeScriptString(ctx, info.name));
    jsc::setProperty(ctx, object, jsc::predefinedName(jsc::kNameSize), ScriptNumbers::number(ctx, info.size));
    jsc::setProperty(ctx, object, jsc::predefinedName(jsc::kNameType), ScriptNumbers::number(ctx, info.type));
    return object;
}

// One body for getActiveAttrib and getActiveUniform, which differ only in the context query. The
// query is a template argument because a table row holds a plain function pointer with no room for
// extra data: each instantiation is a separate function that knows its query at compile time.
template <bool (WebGLBase::*Query)(WebGLProgram*, GLuint, GLActiveInfo&)>
JSValueRef webglActiveInfo(JSContextRef ctx, WebGLBase& gl, size_t argc, const JSValueRef argv[],
                           JSValueRef* exception) {
    // The check must precede the Arg conversion below. An argument that does not fit raises a
    // script TypeError and the context is never asked, unlike a bad index, which does reach the
    // context and comes back as null. The exception pointer is tested because it may be null.
    if (!webglObjectArgumentFits<WebGLProgram*>(ctx, ScriptNumbers::argAt(ctx, argc, argv, 0), true)) {
        if (exception) *exception = webglArgumentTypeError(ctx, 1);
        return nullptr;
    }
    const Arg<WebGLProgram*> program(ctx, ScriptNumbers::argAt(ctx, argc, argv, 0));
    const Arg<unsigned> index(ctx, ScriptNumbers::argAt(ctx, argc, argv, 1));
    // Filled in by the query and read only when that returns true.
    GLActiveInfo info;
    // As a browser answers an index out of range or no program (the error is the context's).
    if (!(gl.*Query)(program.get(), index.get(), info)) return JSValueMakeNull(ctx);
    return webglInfoObject(ctx, info);
}

JSValueRef webglGetShaderPrecisionFormat(JSContextRef ctx, WebGLBase& gl, size_t argc, const JSValueRef argv[]) {
    const Arg<unsigned> shaderType(ctx, ScriptNumbers::argAt(ctx, argc, argv, 0));
    const Arg<unsigned> precisionType(ctx, ScriptNumbers::argAt(ctx, argc, argv, 1));
    // There is no failure result to test here, in contrast to webglActiveInfo: an object is built
    // for any pair of enums, from whatever the context returns for them.
    const WebGLPrecisionFormat format = gl.getShaderPrecisionFormat(shaderType.get(), precisionType.get());
    JSObjectRef object = jsc::makeObject(ctx);
    jsc::setProperty(ctx, object, jsc::predefinedName(jsc::kNameRangeMin), ScriptNumbers::number(ctx, format.rangeMin));
    jsc::setProperty(ctx, object, jsc::predefinedName(jsc::kNameRangeMax), ScriptNumbers::number(ctx, format.rangeMax));
    jsc::setProperty(ctx, object, jsc::predefinedName(jsc::kNamePrecision), ScriptNumbers::number(ctx, format.precision));
    return object;
}

// The function table, in the class's script order.
constexpr JSStaticFunction kWebGLContextFunctions[] = {
    {"drawToDrawingBuffer", Forward<&WebGLBase::drawToDrawingBuffer>::call, 0},
    {"setCanvasWidth", Forward<&WebGLBase::setCanvasWidth>::call, 0},
    {"setCanvasHeight", Forward<&WebGLBase::setCanvasHeight>::call, 0},
    {"activeTexture", Forward<&WebGLBase::activeTexture>::call, 0},
    {"attachShader", Forward<&WebGLBase::attachShader>::call, 0},
    {"bindAttribLocation", Forward<&WebGLBase::bindAttribLocation>::call, 0},
    {"bindBuffer", Forward<&WebGLBase::bindBuffer>::call, 0},
    {"bindFramebuffer", Forward<&WebGLBase::bindFramebuffer>::call, 0},
    {"bindRenderbuffer", Forward<&WebGLBase::bindRenderbuffer>::call, 0},
    {"bindTexture", Forward<&WebGLBase::bindTexture>::call, 0},
    {"blendColor", Forward<&WebGLBase::blendColor>::call, 0},
    {"blendEquation", Forward<&WebGLBase::blendEquation>::call, 0},
    {"blendEquationSeparate", Forward<&WebGLBase::blendEquationSeparate>::call, 0},
    {"blendFunc", Forward<&WebGLBase::blendFunc>::call, 0},
    {"blendFuncSeparate", Forward<&WebGLBase::blendFuncSeparate>::call, 0},
    {"bufferData", Forward<kWebGLBufferData>::call, 0},
    {"bufferSubData", Forward<kWebGLBufferSubData>::call, 0},
    {"checkFramebufferStatus", Forward<&WebGLBase::checkFramebufferStatus>::call, 0},
    {"clear", Forward<&WebGLBase::clear>::call, 0},
    {"clearColor", Forward<&WebGLBase::clearColor>::call, 0},
    {"clearDepth", Forward<&WebGLBase::clearDepth>::call, 0},
    {"clearStencil", Forward<&WebGLBase::clearStencil>::call, 0},
    {"colorMask", Forward<&WebGLBase::colorMask>::call, 0},
    {"compileShader", Forward<&WebGLBase::compileShader>::call, 0},
    {"compressedTexImage2D", Forward<&WebGLBase::compressedTexImage2D>::call, 0},
    {"compressedTexSubImage2D", Forward<&WebGLBase::compressedTexSubImage2D>::call, 0},
    {"copyTexImage2D", Forward<&WebGLBase::copyTexImage2D>::call, 0},
    {"copyTexSubImage2D", Forward<&WebGLBase::copyTexSubImage2D>::call, 0},
    {"createBuffer", Forward<&WebGLBase::createBuffer>::call, 0},
    {"createFramebuffer", Forward<&WebGLBase::createFramebuffer>::call, 0},
    {"createProgram", Forward<&WebGLBase::createProgram>::call, 0},
    {"createRenderbuffer", Forward<&WebGLBase::createRenderbuffer>::call, 0},
    {"createTexture", Forward<&WebGLBase::createTexture>::call, 0},
    {"createShader", Forward<&WebGLBase::createShader>::call, 0},
    {"cullFace", Forward<&WebGLBase::cullFace>::call, 0},
    {"deleteBuffer", Forward<&WebGLBase::deleteBuffer>::call, 0},
    {"deleteFramebuffer", Forward<&WebGLBase::deleteFramebuffer>::call, 0},
    {"deleteProgram", Forward<&WebGLBase::deleteProgram>::call, 0},
    {"deleteRenderbuffer", Forward<&WebGLBase::deleteRenderbuffer>::call, 0},
    {"deleteShader", Forward<&WebGLBase::deleteShader>::call, 0},
    {"deleteTexture", Forward<&WebGLBase::deleteTexture>::call, 0},
    {"depthFunc", Forward<&WebGLBase::depthFunc>::call, 0},
    {"depthMask", Forward<&WebGLBase::depthMask>::call, 0},
    {"depthRange", Forward<&WebGLBase::depthRange>::call, 0},
    {"detachShader", Forward<&WebGLBase::detachShader>::call, 0},
    {"disable", Forward<&WebGLBase::disable>::call, 0},
    {"disableVertexAttribArray", Forward<&WebGLBase::disableVertexAttribArray>::call, 0},
    {"drawArrays", Forward<&WebGLBase::drawArrays>::call, 0},
    {"drawElements", Forward<&WebGLBase::drawElements>::call, 0},
    {"enable", Forward<&WebGLBase::enable>::call, 0},
    {"enableVertexAttribArray", Forward<&WebGLBase::enableVertexAttribArray>::call, 0},
    {"finish", Forward<&WebGLBase::finish>::call, 0},
    {"flush", Forward<&WebGLBase::flush>::call, 0},
    {"framebufferRenderbuffer", Forward<&WebGLBase::framebufferRenderbuffer>::call, 0},
    {"framebufferTexture2D", Forward<&WebGLBase::framebufferTexture2D>::call, 0},
    {"frontFace", Forward<&WebGLBase::frontFace>::call, 0},
    {"generateMipmap", Forward<&WebGLBase::generateMipmap>::call, 0},
    {"getActiveAttrib", custom<webglActiveInfo<&WebGLBase::getActiveAttrib>>, 0},
    {"getActiveUniform", custom<webglActiveInfo<&WebGLBase::getActiveUniform>>, 0},
    {"getAttachedShaders", Forward<&WebGLBase::getAttachedShaders>::call, 0},
    {"getAttribLocation", Forward<&WebGLBase::getAttribLocation>::call, 0},
    {"getBufferParameter", Forward<&WebGLBase::getBufferParameter>::call, 0},
    {"getContextAttributes", custom<webglGetContextAttributes>, 0},
    {"getError", Forward<&WebGLBase::getError>::call, 0},
    {"getExtension", Forward<&WebGLBase::getExtension>::call, 0},
    {"getFramebufferAttachmentParameter", Forward<&WebGLBase::getFramebufferAttachmentParameter>::call, 0},
    {"getParameter", custom<webglGetParameter>, 0},
    {"getProgramInfoLog", Forward<&WebGLBase::getProgramInfoLog>::call, 0},
    {"getProgramParameter", Forward<&WebGLBase::getProgramParameter>::call, 0},
    {"getRenderbufferParameter", Forward<&WebGLBase::getRenderbufferParameter>::call, 0},
    {"getShaderInfoLog", Forward<&WebGLBase::getShaderInfoLog>::call, 0},
    {"getShaderParameter", Forward<&WebGLBase::getShaderParameter>::call, 0},
    {"getShaderPrecisionFormat", custom<webglGetShaderPrecisionFormat>, 0},
    {"getShaderSource", Forward<&WebGLBase::getShaderSource>::call, 0},
    {"getSupportedExtensions", custom<webglGetSupportedExtensions>, 0},
    {"getTexParameter", Forward<&WebGLBase::getTexParameter>::call, 0},
    {"getUniform", Forward<&WebGLBase::getUniform>::call, 0},
    {"getUniformLocation", Forward<&WebGLBase::getUniformLocation>::call, 0},
    {"getVertexAttrib", Forward<&WebGLBase::getVertexAttrib>::call, 0},
    {"getVertexAttribOffset", Forward<&WebGLBase::getVertexAttribOffset>::call, 0},
    {"hint", Forward<&WebGLBase::hint>::call, 0},
    {"isBuffer", Forward<&WebGLBase::isBuffer>::call, 0},
    {"isFramebuffer", Forward<&WebGLBase::isFramebuffer>::call, 0},
    {"isProgram", Forward<&WebGLBase::isProgram>::call, 0},
    {"isRenderbuffer", Forward<&WebGLBase::isRenderbuffer>::call, 0},
    {"isShader", Forward<&WebGLBase::isShader>::call, 0},
    {"isTexture", Forward<&WebGLBase::isTexture>::call, 0},
    {"isContextLost", custom<webglIsContextLost>, 0},
    {"isEnabled", Forward<&WebGLBase::isEnabled>::call, 0},
    {"lineWidth", Forward<&WebGLBase::lineWidth>::call, 0},
    {"linkProgram", Forward<&WebGLBase::linkProgram>::call, 0},
    {"pixelStorei", Forward<&WebGLBase::pixelStorei>::call, 0},
    {"polygonOffset", Forward<&WebGLBase::polygonOffset>::call, 0},
    {"readPixels", custom<webglReadPixels>, 0},
    {"renderbufferStorage", Forward<&WebGLBase::renderbufferStorage>::call, 0},
    {"sampleCoverage", Forward<&WebGLBase::sampleCoverage>::call, 0},
    {"scissor", Forward<&WebGLBase::scissor>::call, 0},
    {"shaderSource", Forward<&WebGLBase::shaderSource>::call, 0},
    {"stencilFunc", Forward<&WebGLBase::stencilFunc>::call, 0},
    {"stencilFuncSeparate", Forward<&WebGLBase::stencilFuncSeparate>::call, 0},
    {"stencilMask", Forward<&WebGLBase::stencilMask>::call, 0},
    {"stencilMaskSeparate", Forward<&WebGLBase::stencilMaskSeparate>::call, 0},
    {"stencilOp", Forward<&WebGLBase::stencilOp>::call, 0},
    {"stencilOpSeparate", Forward<&WebGLBase::stencilOpSeparate>::call, 0},
    {"texImage2D", custom<webglTexImage2D>, 0},
    {"texParameterf", Forward<&WebGLBase::texParameterf>::call, 0},
    {"texParameteri", Forward<&WebGLBase::texParameteri>::call, 0},
    {"texSubImage2D", custom<webglTexSubImage2D>, 0},
    {"uniform1f", Forward<&WebGLBase::uniform1f>::call, 0},
    {"uniform2f", Forward<&WebGLBase::uniform2f>::call, 0},
    {"uniform3f", Forward<&WebGLBase::uniform3f>::call, 0},
    {"uniform4f", Forward<&WebGLBase::uniform4f>::call, 0},
    {"uniform1fv", Forward<&WebGLBase::uniform1fv>::call, 0},
    {"uniform2fv", Forward<&WebGLBase::uniform2fv>::call, 0},
    {"uniform3fv", Forward<&WebGLBase::uniform3fv>::call, 0},
    {"uniform4fv", Forward<&WebGLBase::uniform4fv>::call, 0},
    {"uniform1i", Forward<&WebGLBase::uniform1i>::call, 0},
    {"uniform2i", Forward<&WebGLBase::uniform2i>::call, 0},
    {"uniform3i", Forward<&WebGLBase::uniform3i>::call, 0},
    {"uniform4i", Forward<&WebGLBase::uniform4i>::call, 0},
    {"uniform1iv", Forward<&WebGLBase::uniform1iv>::call, 0},
    {"uniform2iv", Forward<&WebGLBase::uniform2iv>::call, 0},
    {"uniform3iv", Forward<&WebGLBase::uniform3iv>::call, 0},
    {"uniform4iv", Forward<&WebGLBase::uniform4iv>::call, 0},
    {"uniformMatrix2fv", Forward<&WebGLBase::uniformMatrix2fv>::call, 0},
    {"uniformMatrix3fv", Forward<&WebGLBase::uniformMatrix3fv>::call, 0},
    {"uniformMatrix4fv", Forward<&WebGLBase::uniformMatrix4fv>::call, 0},
    {"useProgram", Forward<&WebGLBase::useProgram>::call, 0},
    {"validateProgram", Forward<&WebGLBase::validateProgram>::call, 0},
    {"vertexAttrib1f", Forward<&WebGLBase::vertexAttrib1f>::call, 0},
    {"vertexAttrib2f", Forward<&WebGLBase::vertexAttrib2f>::call, 0},
    {"vertexAttrib3f", Forward<&WebGLBase::vertexAttrib3f>::call, 0},
    {"vertexAttrib4f", Forward<&WebGLBase::vertexAttrib4f>::call, 0},
    {"vertexAttrib1fv", Forward<&WebGLBase::vertexAttrib1fv>::call, 0},
    {"vertexAttrib2fv", Forward<&WebGLBase::vertexAttrib2fv>::call, 0},
    {"vertexAttrib3fv", Forward<&WebGLBase::vertexAttrib3fv>::call, 0},
    {"vertexAttrib4fv", Forward<&WebGLBase::vertexAttrib4fv>::call, 0},
    {"vertexAttribPointer", Forward<&WebGLBase::vertexAttribPointer>::call, 0},
    {"viewport", Forward<&WebGLBase::viewport>::call, 0},
    {"toDataURL", Forward<&WebGLBase::toDataURL>::call, 0},
    {"toTempFilePathSync", Forward<&WebGLBase::toTempFilePathSync>::call, 0},
    {"copyTexImage2DToCurrentTexture", Forward<&WebGLBase::copyTexImage2DToCurrentTexture>::call, 0},
    {"getDrawingBufferWidth", Forward<&WebGLBase::drawingBufferWidth>::call, 0},
    {"getDrawingBufferHeight", Forward<&WebGLBase::drawingBufferHeight>::call, 0},
    {"$setLossListener", Forward<&WebGLBase::setLossListener>::call, 0},
    {nullptr, nullptr, 0},
};

// The extra one is the closing row of null pointers, by which JavaScriptCore finds the end of a
// JSStaticFunction array: 145 functions make 146 rows. Adding or removing a function therefore
// means changing kWebGLContextFunctionCount in the header as well, or the build stops here. The
// closing row has to remain last, as rows after it would not be seen.
static_assert(std::size(kWebGLContextFunctions) == kWebGLContextFunctionCount + 1);

// getContext's attributes object as WebGL reads it: a member absent or undefined keeps its default,
// any other value counts as a boolean.
WebGLContextAttributes webglAttributesFrom(JSContextRef ctx, JSValueRef value) {
    // Starts from the defaults of WebGLContextAttributes itself. Both early returns hand these
    // back untouched, so calling create with no attributes, with null or with a number is the same
    // as passing an empty object.
    WebGLContextAttributes attributes;
    if (!value || !JSValueIsObject(ctx, value)) return attributes;
    JSObjectRef object = JSValueToObject(ctx, value, nullptr);
    if (!object) return attributes;
    // Pairs each script name with the address of the field it sets. The addresses point into the
    // local attributes, which is fine because the loop is done before it is returned. A new
    // attribute needs a row here to be read and one in webglGetContextAttributes to be reported.
    const std::pair<const char*, bool*> members[] = {{"alpha", &attributes.alpha},
                                                     {"depth", &attributes.depth},
                                                     {"stencil", &attributes.stencil},
                                                     {"antialias", &attributes.antialias},
                                                     {"premultipliedAlpha", &attributes.premultipliedAlpha},
                                                     {"preserveDrawingBuffer", &attributes.preserveDrawingBuffer}};
    for (const auto& [name, field] : members) {
        // JSStringCreateWithUTF8CString hands over a reference that the caller must release. The
        // release directly follows the lookup, ahead of the test on member, so it happens whether
        // or not the attribute is present.
        JSStringRef key = JSStringCreateWithUTF8CString(name);
        // No exception pointer is passed, so an error thrown by a getter on the attributes object
        // is not reported to the script that called create.
        JSValueRef member = JSObjectGetProperty(ctx, object, key, nullptr);
        JSStringRelease(key);
        // Follows script truth rules and does not require a real boolean. With {alpha: 0, depth:
        // undefined, stencil: "no"}, alpha becomes false, depth keeps its default and stencil
        // becomes true, because a non-empty string is truthy. A null member counts as false and
        // does not mean the default.
        if (member && !JSValueIsUndefined(ctx, member)) *field = JSValueToBoolean(ctx, member);
    }
    return attributes;
}

// WebGLRenderingContext.create(attach, attributes): the wrapper holds the new context once the creation
// reference goes.
JSValueRef webglCreateContext(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                              JSValueRef*) {
    // Held in a named reference so that the context stays alive until the wrapper below has been
    // made.
    const NativeRef<WebGLRenderingContext> context = WebGLRenderingContextBase::create(
        jsc::toBoolean(ctx, ScriptNumbers::argAt(ctx, argc, argv, 0)),
        webglAttributesFrom(ctx, ScriptNumbers::argAt(ctx, argc, argv, 1)));
    // get() lends a bare pointer. The local reference is dropped only as the function returns,
    // after wrapNativeObject is done with it.
    return jsc::wrapNativeObject(ctx, context.get());
}

// Functions of the class itself, called as WebGLRenderingContext.create with no instance. That is
// why webglCreateContext has the raw JavaScriptCore callback signature: there is no existing
// context to pass it as gl, as the rows of the other table expect.
constexpr jsc::FunctionRow kWebGLContextClassFunctions[] = {{"create", webglCreateContext}};

}  // namespace

// Runs for each context the classes are registered in. The script class is shared by the whole
// process, whereas the constructor is stored on the target passed in.
void registerWebGLContextClass(JSContextRef ctx, JSObjectRef target) {
    // Comes before registration because the callbacks in this file read their arguments and build
    // their numbers and booleans through ScriptNumbers, and scripts can reach them as soon as the
    // class is on target.
    ScriptNumbers::detect(ctx);
    // Made on the first call and reused by later ones, so wrappers in every context share one
    // class. It is set before create becomes reachable. Only the name is given, as the functions
    // are passed separately to the registration below.
    if (!WebGLRenderingContext::scriptClass)
        WebGLRenderingContext::scriptClass = jsc::makeClass({.name = "WebGLRenderingContext"});
    // Every draw is a few of these calls, so they sit on a plain prototype where a lookup is cheap.
    jsc::registerClassOnPlainPrototype(ctx, target, WebGLRenderingContext::scriptClass, "WebGLRenderingContext",
                                       kWebGLContextClassFunctions, kWebGLContextFunctions);
}

}  // namespace larch::webglbinding
