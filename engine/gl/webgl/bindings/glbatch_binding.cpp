// The script classes BatchObject (a batch slot; scripts may not construct it) and GLBatch (made
// with new): the command-buffer flush, slot and context-id handouts, and the synchronous calls.
#include "engine/core/script/jsc_collections.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/predefined_names.h"
#include "engine/core/script/script_args.h"
#include "engine/core/script/script_binding.h"
#include "engine/gl/webgl/batch/gl_batch.h"
#include "engine/gl/webgl/batch/gl_batch_commands.h"
#include "engine/gl/webgl/bindings/webgl_binding_args.h"
#include "engine/gl/webgl/bindings/webgl_bindings.h"

#include <cstring>
#include <vector>

namespace larch::webglbinding {
namespace {

using jsc::ScriptNumbers;

// A callback written out by hand, `this` checked to be a GLBatch first.
using BatchCall = JSValueRef (*)(JSContextRef ctx, GLBatch& batch, size_t argc, const JSValueRef argv[]);

template <BatchCall Call>
JSValueRef batchCustom(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                       JSValueRef*) {
    GLBatch* batch = jsc::thisObjectAs<GLBatch>(ctx, thisObject);
    JSValueRef result = batch ? Call(ctx, *batch, argc, argv) : nullptr;
    return result ? result : ScriptNumbers::undefined(ctx);
}

// nativeFlushCmd(buffer, count): the words are read in place; only a view at an offset that is
// not a whole word is copied first. No typed array runs nothing.
JSValueRef glbatchFlush(JSContextRef ctx, GLBatch& batch, size_t argc, const JSValueRef argv[]) {
    const TypedArrayArg buffer(ctx, ScriptNumbers::argAt(ctx, argc, argv, 0));
    const int64_t count = jsc::toOffset(ctx, ScriptNumbers::argAt(ctx, argc, argv, 1));
    const std::span<uint8_t> bytes = buffer.span();
    const size_t words = bytes.size() / sizeof(uint32_t);
    if (words == 0) return nullptr;
    if (reinterpret_cast<uintptr_t>(bytes.data()) % alignof(uint32_t) == 0) {
        batch.flushCmd({reinterpret_cast<const uint32_t*>(bytes.data()), words}, count);
    } else {
        std::vector<uint32_t> aligned(words);
        std::memcpy(aligned.data(), bytes.data(), words * sizeof(uint32_t));
        batch.flushCmd(aligned, count);
    }
    return nullptr;
}

// nativeCreateBatchObj(count): [object, id, object, id, ...]; each wrapper owns its slot.
JSValueRef glbatchCreateObjects(JSContextRef ctx, GLBatch& batch, size_t argc, const JSValueRef argv[]) {
    std::vector<NativeRef<BatchObject>> made =
        batch.nativeCreateBatchObj(jsc::toOffset(ctx, ScriptNumbers::argAt(ctx, argc, argv, 0)));
    std::vector<ScriptObject*> objects;
    std::vector<int32_t> ids;
    objects.reserve(made.size());
    ids.reserve(made.size());
    for (NativeRef<BatchObject>& object : made) {
        ids.push_back(object->getId());
        objects.push_back(object.take());
    }
    return jsc::makeObjectIdArray(ctx, objects, ids);
}

// getContextBatchId(context, isWebGL): 0 for anything that is not such a context.
JSValueRef glbatchContextId(JSContextRef ctx, GLBatch& batch, size_t argc, const JSValueRef argv[]) {
    ScriptObject* context = jsc::wrappedObject(ctx, ScriptNumbers::argAt(ctx, argc, argv, 0));
    const bool isWebGL = ScriptNumbers::toBoolean(ctx, ScriptNumbers::argAt(ctx, argc, argv, 1));
    return ScriptNumbers::number(ctx, batch.getContextBatchId(context, isWebGL));
}

// {name, size, type}; nothing found gives "", 0 and 0.
template <bool (GLBatch::*Query)(BatchObject*, GLuint, GLActiveInfo&)>
JSValueRef glbatchActiveInfo(JSContextRef ctx, GLBatch& batch, size_t argc, const JSValueRef argv[]) {
    const jsc::Arg<BatchObject*> program(ctx, ScriptNumbers::argAt(ctx, argc, argv, 0));
    const jsc::Arg<uint32_t> index(ctx, ScriptNumbers::argAt(ctx, argc, argv, 1));
    GLActiveInfo info;
    if (!(batch.*Query)(program.get(), index.get(), info)) return JSValueMakeNull(ctx);
    JSObjectRef object = jsc::makeObject(ctx);
    jsc::setProperty(ctx, object, jsc::predefinedName(jsc::kNameName), jsc::makeScriptString(ctx, info.name));
    jsc::setProperty(ctx, object, jsc::predefinedName(jsc::kNameSize), ScriptNumbers::number(ctx, info.size));
    jsc::setProperty(ctx, object, jsc::predefinedName(jsc::kNameType), ScriptNumbers::number(ctx, info.type));
    return object;
}

// getUniformLocation(program, name): the location object, carrying the id the recorder writes
// into the stream as its "batchId"; null for none.
JSValueRef glbatchUniformLocation(JSContextRef ctx, GLBatch& batch, size_t argc, const JSValueRef argv[]) {
    jsc::ArgList<BatchObject*, std::string_view> args(ctx, argc, argv);
    const NativeRef<WebGLUniformLocation> location = args.apply(batch, &GLBatch::getUniformLocation);
    if (!location) return JSValueMakeNull(ctx);
    JSValueRef wrapper = jsc::wrapNativeObject(ctx, location.get());
    if (JSObjectRef object = JSValueToObject(ctx, wrapper, nullptr))
        jsc::setPropertyByName(ctx, object, "batchId", ScriptNumbers::number(ctx, location->id()));
    return wrapper;
}

// slotOf(record): the slot object holding an engine object, or null.
JSValueRef glbatchSlotOf(JSContextRef ctx, GLBatch& batch, size_t argc, const JSValueRef argv[]) {
    return jsc::wrapNativeObject(ctx, batch.slotOf(jsc::wrappedObject(ctx, ScriptNumbers::argAt(ctx, argc, argv, 0))));
}

// slotFor(record): [slot, id, kind] for a WebGL object a slot holds or now holds (BatchObject::Kind
// order: buffer, framebuffer, program, renderbuffer, shader, texture), or null for anything else.
JSValueRef glbatchSlotFor(JSContextRef ctx, GLBatch& batch, size_t argc, const JSValueRef argv[]) {
    NativeRef<BatchObject> slot = batch.slotFor(jsc::wrappedObject(ctx, ScriptNumbers::argAt(ctx, argc, argv, 0)));
    if (!slot) return JSValueMakeNull(ctx);
    const int32_t id = slot->getId();
    const int32_t kind = slot->kind();
    ScriptObject* const objects[] = {slot.take()};
    const int32_t ids[] = {id};
    JSObjectRef answer = jsc::makeObjectIdArray(ctx, objects, ids);
    if (answer) jsc::setPropertyAtIndex(ctx, answer, 2, ScriptNumbers::number(ctx, kind));
    return answer;
}

template <auto Operation>
using BatchForward = jsc::Forward<Operation, GLBatch>;

constexpr JSStaticFunction kGLBatchFunctions[] = {
    {"nativeFlushCmd", batchCustom<glbatchFlush>, 0},
    {"nativeCreateBatchObj", batchCustom<glbatchCreateObjects>, 0},
    {"getContextBatchId", batchCustom<glbatchContextId>, 0},
    {"bindBuffer", BatchForward<&GLBatch::bindBuffer>::call, 0},
    {"getActiveAttrib", batchCustom<glbatchActiveInfo<&GLBatch::getActiveAttrib>>, 0},
    {"getActiveUniform", batchCustom<glbatchActiveInfo<&GLBatch::getActiveUniform>>, 0},
    {"getAttachedShaders", BatchForward<&GLBatch::getAttachedShaders>::call, 0},
    {"getAttribLocation", BatchForward<&GLBatch::getAttribLocation>::call, 0},
    {"getProgramInfoLog", BatchForward<&GLBatch::getProgramInfoLog>::call, 0},
    {"getProgramParameter", BatchForward<&GLBatch::getProgramParameter>::call, 0},
    {"getShaderInfoLog", BatchForward<&GLBatch::getShaderInfoLog>::call, 0},
    {"getShaderParameter", BatchForward<&GLBatch::getShaderParameter>::call, 0},
    {"getShaderSource", BatchForward<&GLBatch::getShaderSource>::call, 0},
    {"getUniform", BatchForward<&GLBatch::getUniform>::call, 0},
    {"getUniformLocation", batchCustom<glbatchUniformLocation>, 0},
    {"isBuffer", BatchForward<&GLBatch::isBuffer>::call, 0},
    {"isFramebuffer", BatchForward<&GLBatch::isFramebuffer>::call, 0},
    {"isProgram", BatchForward<&GLBatch::isProgram>::call, 0},
    {"isRenderbuffer", BatchForward<&GLBatch::isRenderbuffer>::call, 0},
    {"isShader", BatchForward<&GLBatch::isShader>::call, 0},
    {"isTexture", BatchForward<&GLBatch::isTexture>::call, 0},
    {"shaderSource", BatchForward<&GLBatch::shaderSource>::call, 0},
    {"slotOf", batchCustom<glbatchSlotOf>, 0},
    {"slotFor", batchCustom<glbatchSlotFor>, 0},
    {nullptr, nullptr, 0},
};

static_assert(std::size(kGLBatchFunctions) == kGLBatchFunctionCount + 1);

// GLBatch.commandTable(): the executor's command table as [[id, method name, operand letters], ...],
// from which the recorder writes each command, so that both ends read the words alike.
JSValueRef glbatchCommandTable(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    JSObjectRef table = jsc::makeArray(ctx, 0, nullptr);
    if (!table) return ScriptNumbers::undefined(ctx);
    unsigned index = 0;
    for (const glbatch::CommandSpec& spec : glbatch::kCommandTable) {
        const JSValueRef row[] = {ScriptNumbers::number(ctx, spec.id), jsc::makeScriptString(ctx, spec.name),
                                  jsc::makeScriptString(ctx, spec.operands)};
        jsc::setPropertyAtIndex(ctx, table, index++, jsc::makeArray(ctx, std::size(row), row));
    }
    return table;
}

constexpr jsc::FunctionRow kGLBatchClassFunctions[] = {{"commandTable", glbatchCommandTable}};

// new GLBatch(): the wrapper holds the batch once the creation reference goes.
JSObjectRef glbatchConstruct(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    return jsc::wrapNewObject(ctx, GLBatch::scriptClass, makeScriptObject<GLBatch>());
}

}  // namespace

void registerGLBatchClasses(JSContextRef ctx, JSObjectRef target) {
    ScriptNumbers::detect(ctx);
    if (!BatchObject::scriptClass) BatchObject::scriptClass = jsc::makeClass({.name = "BatchObject"});
    jsc::registerClass(ctx, target, BatchObject::scriptClass, "BatchObject", nullptr);
    if (!GLBatch::scriptClass) GLBatch::scriptClass = jsc::makeClass({.name = "GLBatch", .functions = kGLBatchFunctions});
    jsc::registerClass(ctx, target, GLBatch::scriptClass, "GLBatch", glbatchConstruct, kGLBatchClassFunctions);
}

}  // namespace larch::webglbinding
