// The binding helper layer: thin, failure-printing wrappers over the JavaScriptCore C API.
#include "engine/core/script/jsc_helpers.h"

#include "engine/core/script/predefined_names.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/script/script_object.h"
#include "engine/core/string_builder.h"

#include <cstdio>
#include <cstring>

namespace larch::jsc {
namespace {

// Guards formatException against an exception raised while one is being formatted.
int gExceptionFormatDepth = 0;

// The name entry serves two jobs: formatException reads it to recognise a SyntaxError, and
// makeConstructor stores a constructor's own name under it. The Function entry is there to reach
// Function.prototype.
const CachedString kHelperNameProperty("name");
const CachedString kHelperFunctionProperty("Function");
const CachedString kHelperStackProperty("stack");
const CachedString kHelperSourceUrlProperty("sourceURL");
const CachedString kHelperLineProperty("line");
const CachedString kHelperColumnProperty("column");

}  // namespace

// Either part may be absent: a null or empty message leaves the exception text alone, and a null
// exception leaves the message alone. puts ends the message line itself, while the formatted
// exception already carries its newlines and so goes through fputs.
void printFailure(JSContextRef ctx, const char* message, JSValueRef exception) {
    if (message && *message) std::puts(message);
    if (exception) {
        const std::string text = formatException(ctx, exception);
        std::fputs(text.c_str(), stdout);
    }
    // Standard output to a pipe or file is block buffered, so without the flush a failure could
    // show up long after it happened.
    std::fflush(stdout);
}

// A null object or name gives null without a print, so the result of a failed lookup can be passed
// straight in. A property that does not exist reads as the undefined value, not as a null pointer.
JSValueRef getProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name) {
    if (!object || !name) return nullptr;
    JSValueRef exception = nullptr;
    JSValueRef value = JSObjectGetProperty(ctx, object, name, &exception);
    if (exception) {
        printFailure(ctx, "Failed to get property", exception);
        return nullptr;
    }
    return value;
}

// Builds and releases a script string on each call; a path that runs often is better served by
// getProperty with a CachedString.
JSValueRef getScriptPropertyByName(JSContextRef ctx, JSObjectRef object, const char* name) {
    OwnedString property(name);
    return getProperty(ctx, object, property.get());
}

JSValueRef getPropertyAtIndex(JSContextRef ctx, JSObjectRef object, unsigned index) {
    if (!object) return nullptr;
    JSValueRef exception = nullptr;
    JSValueRef value = JSObjectGetPropertyAtIndex(ctx, object, index, &exception);
    if (exception) {
        printFailure(ctx, "Failed to get property", exception);
        return nullptr;
    }
    return value;
}

void setProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef value) {
    if (!object || !name) return;
    JSValueRef exception = nullptr;
    // A null value pointer is stored as undefined, so the result of a helper that failed can be
    // written without a check.
    JSObjectSetProperty(ctx, object, name, value ? value : JSValueMakeUndefined(ctx), kJSPropertyAttributeNone,
                        &exception);
    if (exception) printFailure(ctx, "Failed to set property", exception);
}

void setPropertyByName(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef value) {
    OwnedString property(name);
    setProperty(ctx, object, property.get(), value);
}

// Writing at an array's current length makes it one longer, which is how a list can be filled from
// an empty array with indexes 0, 1, 2 and so on.
void setPropertyAtIndex(JSContextRef ctx, JSObjectRef object, unsigned index, JSValueRef value) {
    if (!object) return;
    JSValueRef exception = nullptr;
    JSObjectSetPropertyAtIndex(ctx, object, index, value ? value : JSValueMakeUndefined(ctx), &exception);
    if (exception) printFailure(ctx, "Failed to set property", exception);
}

OwnedString toJSString(JSContextRef ctx, JSValueRef value) {
    JSValueRef exception = nullptr;
    // A null value skips the conversion and takes the failure path with no exception, so only the
    // fixed message is printed.
    JSStringRef string = value ? JSValueToStringCopy(ctx, value, &exception) : nullptr;
    if (!string) {
        printFailure(ctx, "Failed toString", exception);
        // The predefined name is shared, and the returned handle releases one reference when it
        // dies. Retain adds that reference; adopt here would use up one that belongs to the shared
        // name.
        return OwnedString::retain(predefinedName(kNameEmpty));
    }
    return OwnedString::adopt(string);
}

std::string toJSON(JSContextRef ctx, JSValueRef value, JSValueRef* exceptionOut) {
    JSValueRef exception = nullptr;
    JSStringRef json = JSValueCreateJSONString(ctx, value ? value : JSValueMakeUndefined(ctx), 0, &exception);
    if (exception) {
        if (json) JSStringRelease(json);
        // exceptionOut is written only on a throw, here and in the call helpers below, so a caller
        // that tests it must set it to null beforehand.
        if (exceptionOut) *exceptionOut = exception;
        else printFailure(ctx, "", exception);
        return "";
    }
    // Never read: it releases the JSON string on return, after the result has been copied out of
    // it.
    OwnedString owned = OwnedString::adopt(json);
    return jsStringToStd(json);
}

JSObjectRef makeArray(JSContextRef ctx, size_t count, const JSValueRef values[]) {
    JSValueRef exception = nullptr;
    JSObjectRef array = JSObjectMakeArray(ctx, count, count ? values : nullptr, &exception);
    if (exception) {
        printFailure(ctx, "", exception);
        return nullptr;
    }
    return array;
}

// A null result means a null function or a throw; a script function that returns nothing yields
// the undefined value instead. With a null thisObject the engine uses the global object as this.
JSValueRef callFunction(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argc,
                        const JSValueRef argv[], JSValueRef* exceptionOut) {
    if (!function) return nullptr;
    JSValueRef exception = nullptr;
    JSValueRef result = JSObjectCallAsFunction(ctx, function, thisObject, argc, argc ? argv : nullptr, &exception);
    if (exception) {
        if (exceptionOut) *exceptionOut = exception;
        else printFailure(ctx, "", exception);
        return nullptr;
    }
    return result;
}

JSValueRef callMethod(JSContextRef ctx, JSObjectRef object, JSStringRef name, size_t argc, const JSValueRef argv[],
                      JSValueRef* exceptionOut) {
    // The property is read once, so a getter runs once and the function tested is the one called.
    // If that getter throws, getProperty prints the exception; exceptionOut covers just the call.
    JSValueRef property = getProperty(ctx, object, name);
    if (!isFunction(ctx, property)) return nullptr;
    // A function is already an object, so this conversion cannot throw and needs no exception
    // slot.
    return callFunction(ctx, JSValueToObject(ctx, property, nullptr), object, argc, argv, exceptionOut);
}

JSObjectRef construct(JSContextRef ctx, JSObjectRef constructor, size_t argc, const JSValueRef argv[],
                      JSValueRef* exceptionOut) {
    if (!constructor) return nullptr;
    JSValueRef exception = nullptr;
    JSObjectRef result = JSObjectCallAsConstructor(ctx, constructor, argc, argc ? argv : nullptr, &exception);
    if (exception) {
        if (exceptionOut) *exceptionOut = exception;
        else printFailure(ctx, "", exception);
        return nullptr;
    }
    return result;
}

JSObjectRef makeObject(JSContextRef ctx) { return JSObjectMake(ctx, nullptr, nullptr); }

// A null pointer is given length 0, as strlen must not be called on it.
JSValueRef makeString(JSContextRef ctx, const char* utf8) {
    return makeJSString(ctx, utf8, utf8 ? std::strlen(utf8) : 0);
}

JSObjectRef makeFunction(JSContextRef ctx, const char* name, JSObjectCallAsFunctionCallback callback) {
    OwnedString functionName(name);
    return JSObjectMakeFunctionWithCallback(ctx, functionName.get(), callback);
}

void addFunctions(JSContextRef ctx, JSObjectRef object, std::span<const FunctionRow> rows) {
    for (const FunctionRow& row : rows) {
        // A row without a name is passed over and does not end the table: the span sets the
        // length, unlike the JSStaticFunction tables, which an empty row closes.
        if (!row.name) continue;
        OwnedString name(row.name);
        setProperty(ctx, object, name.get(), JSObjectMakeFunctionWithCallback(ctx, name.get(), row.callback));
    }
}

void addObjectFunctions(JSContextRef ctx, JSObjectRef object, std::span<const FunctionRow> rows) {
    addFunctions(ctx, object, rows);
}

// The final comparison relies on the order of the engine's enum: the element kinds come first,
// then ArrayBuffer, then None and the two BigInt kinds. A value that is no typed array gives None
// without a print.
JSTypedArrayType typedArrayType(JSContextRef ctx, JSValueRef value) {
    if (!value) return kJSTypedArrayTypeNone;
    JSValueRef exception = nullptr;
    const JSTypedArrayType type = JSValueGetTypedArrayType(ctx, value, &exception);
    if (exception) {
        printFailure(ctx, "Failed typedArrayType", exception);
        return kJSTypedArrayTypeNone;
    }
    // BigInt64 and BigUint64 arrays hold no kind native code reads.
    return type <= kJSTypedArrayTypeArrayBuffer ? type : kJSTypedArrayTypeNone;
}

void appendStackLines(std::string_view stack, int skip, StringBuilder& out) {
    size_t start = 0;
    while (start < stack.size()) {
        size_t end = stack.find('\n', start);
        if (end == std::string_view::npos) end = stack.size();
        const std::string_view line = stack.substr(start, end - start);
        // Tested before the skip count, so an empty line ends the output even while lines are
        // still being skipped.
        if (line.empty()) break;
        start = end + 1;
        if (skip > 0) {
            --skip;
            continue;
        }
        const size_t at = line.find('@');
        if (at == std::string_view::npos) {
            out.format("    at %.*s\n", static_cast<int>(line.size()), line.data());
        } else {
            const std::string_view where = line.substr(at + 1);
            out.format("    at %.*s (%.*s)\n", static_cast<int>(at), line.data(), static_cast<int>(where.size()),
                       where.data());
        }
    }
}

void formatException(JSContextRef ctx, JSValueRef exception, StringBuilder& out) {
    // Reading an exception can run script. If its "name" getter throws, getProperty calls
    // printFailure, which formats the new exception and arrives here again; the fixed line stops
    // that from going on without end.
    if (gExceptionFormatDepth > 0) {
        out.format("[!!recursive exception!!]\n");
        return;
    }
    ++gExceptionFormatDepth;
    const std::string text = toStdString(ctx, exception);
    out.format("%s\n", text.c_str());
    if (exception && JSValueIsObject(ctx, exception)) {
        JSObjectRef object = JSValueToObject(ctx, exception, nullptr);
        if (toStdString(ctx, getProperty(ctx, object, kHelperNameProperty.get())) == "SyntaxError") {
            const std::string url = toStdString(ctx, getProperty(ctx, object, kHelperSourceUrlProperty.get()));
            const int line = toInt(ctx, getProperty(ctx, object, kHelperLineProperty.get()));
            const int column = toInt(ctx, getProperty(ctx, object, kHelperColumnProperty.get()));
            if (line != 0 || column != 0 || !url.empty()) out.format("%s:%d:%d\n", url.c_str(), line, column);
        }
        JSValueRef stack = getProperty(ctx, object, kHelperStackProperty.get());
        // Script can throw any object, and one without a stack reads as undefined, which would
        // otherwise be printed as a stack line.
        if (stack && !JSValueIsUndefined(ctx, stack) && !JSValueIsNull(ctx, stack))
            appendStackLines(toStdString(ctx, stack), 0, out);
    }
    // Nested calls return before they count, so the depth is 1 here and 0 restores it.
    gExceptionFormatDepth = 0;
}

std::string formatException(JSContextRef ctx, JSValueRef exception) {
    char storage[512];
    StringBuilder text(storage, sizeof storage);
    formatException(ctx, exception, text);
    // Copied into a string of its own, since the builder and its storage end with this function.
    return std::string(text.view());
}

// Nothing is thrown: an Error with an empty message is made just for the stack the engine records
// in it. With skip 1, "a@x" followed by "b@y" gives only "    at b (y)".
std::string captureStack(JSContextRef ctx, int skip) {
    JSValueRef message = JSValueMakeString(ctx, predefinedName(kNameEmpty));
    JSValueRef exception = nullptr;
    JSObjectRef error = JSObjectMakeError(ctx, 1, &message, &exception);
    if (!error) return "";
    char storage[512];
    StringBuilder text(storage, sizeof storage);
    JSValueRef stack = getProperty(ctx, error, kHelperStackProperty.get());
    if (stack && JSValueIsString(ctx, stack)) appendStackLines(toStdString(ctx, stack), skip, text);
    return std::string(text.view());
}

// The engine object decides what happens to the exception; a context that has none gets the plain
// print instead.
void reportException(JSContextRef ctx, JSValueRef exception) {
    if (!exception) return;
    if (ScriptEngine* engine = ScriptEngine::fromContext(ctx)) {
        engine->reportException(exception);
        return;
    }
    printFailure(ctx, "", exception);
}

// The caller owns the returned class reference. Callbacks not set here stay empty, so the engine's
// default behaviour applies to them.
JSClassRef makeClass(const ClassDefinition& definition) {
    JSClassDefinition classDefinition = kJSClassDefinitionEmpty;
    classDefinition.className = definition.name;
    classDefinition.parentClass = definition.parent;
    classDefinition.staticValues = definition.values;
    classDefinition.staticFunctions = definition.functions;
    classDefinition.finalize = finalizeWrapper;
    return JSClassCreate(&classDefinition);
}

JSValueRef makeTypeError(JSContextRef ctx, std::string_view message) {
    // Converting null to an object throws the engine's own TypeError: its prototype is the realm's,
    // whatever a page has put under the global name, and no page code runs.
    JSValueRef thrown = nullptr;
    // Only the exception matters here; the conversion's result is dropped.
    JSValueToObject(ctx, JSValueMakeNull(ctx), &thrown);
    const JSValueRef text[] = {makeJSString(ctx, message)};
    JSObjectRef error = JSObjectMakeError(ctx, 1, text, nullptr);
    // If no Error can be made, the message string itself is returned, so the caller still has a
    // value to throw.
    if (!error) return text[0];
    // The API makes a plain Error. Giving it the prototype of the thrown TypeError makes its
    // inherited name and instanceof those of a TypeError, while the message stays ours.
    if (thrown && JSValueIsObject(ctx, thrown))
        JSObjectSetPrototype(ctx, error, JSObjectGetPrototype(ctx, JSValueToObject(ctx, thrown, nullptr)));
    return error;
}

// Storing a value through exception is what makes the engine throw; the null result alone would
// not carry the message.
JSObjectRef notConstructible(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef* exception) {
    if (exception) *exception = makeTypeError(ctx, "function is not a constructor");
    return nullptr;
}

namespace {

const CachedString kHelperPrototypeProperty("prototype");
const CachedString kHelperConstructorProperty("constructor");

// Primitives give null here, whereas JSValueToObject by itself would box a number or string into a
// new object.
JSObjectRef objectOrNull(JSContextRef ctx, JSValueRef value) {
    return value && JSValueIsObject(ctx, value) ? JSValueToObject(ctx, value, nullptr) : nullptr;
}

// instanceof for constructors made here: whether the constructor's prototype is on the value's
// prototype chain.
bool hasInstanceByPrototype(JSContextRef ctx, JSObjectRef constructor, JSValueRef value, JSValueRef*) {
    JSValueRef prototype = getProperty(ctx, constructor, kHelperPrototypeProperty.get());
    if (!objectOrNull(ctx, prototype)) return false;
    // The walk starts at the value's prototype, not the value. For an object whose chain is Q,
    // then P, a constructor with prototype P matches on the second pass. A primitive never enters
    // the loop, and the null at the chain's top ends it.
    for (JSObjectRef object = objectOrNull(ctx, value); object;) {
        JSValueRef link = JSObjectGetPrototype(ctx, object);
        if (JSValueIsStrictEqual(ctx, link, prototype)) return true;
        object = objectOrNull(ctx, link);
    }
    return false;
}

// As a browser's interface objects: callable only with new.
JSValueRef callWithoutNew(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[],
                          JSValueRef* exception) {
    if (exception) *exception = makeTypeError(ctx, "Illegal constructor");
    return nullptr;
}

// The prototype that the engine gives every new object of the class.
JSObjectRef classPrototype(JSContextRef ctx, JSClassRef cls) {
    // The object is a throwaway, made only to ask for its prototype. It has null private data, and
    // the class's finaliser still runs on it when it is collected.
    return objectOrNull(ctx, JSObjectGetPrototype(ctx, JSObjectMake(ctx, cls, nullptr)));
}

JSObjectRef makeConstructor(JSContextRef ctx, const char* name, JSObjectRef prototype,
                            JSObjectCallAsConstructorCallback construct) {
    // A function (typeof "function", with Function.prototype's members) whose `new` runs construct
    // and whose instanceof follows "prototype". The object keeps its class; private data stays
    // free, as every object's private data is a native object.
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = name;
    // The prototype is set by hand below, so the engine should not make one for this class.
    definition.attributes = kJSClassAttributeNoAutomaticPrototype;
    definition.callAsFunction = callWithoutNew;
    definition.callAsConstructor = construct ? construct : notConstructible;
    definition.hasInstance = hasInstanceByPrototype;
    JSClassRef cls = JSClassCreate(&definition);
    JSObjectRef constructor = JSObjectMake(ctx, cls, nullptr);
    // The constructor object keeps its class alive, so the reference from JSClassCreate can go.
    JSClassRelease(cls);
    // Read-only and undeletable, so hasInstanceByPrototype keeps finding the same object under
    // "prototype" whatever scripts do.
    constexpr JSPropertyAttributes kFixed =
        kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum | kJSPropertyAttributeDontDelete;
    JSObjectSetProperty(ctx, constructor, kHelperPrototypeProperty.get(), prototype, kFixed, nullptr);
    // Before Function.prototype becomes its prototype: that one's read-only "name" would refuse
    // the store.
    JSObjectSetProperty(ctx, constructor, kHelperNameProperty.get(), makeString(ctx, name),
                        kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum, nullptr);
    // Looked up in the global object at registration time. If no object is found there, the
    // constructor keeps the prototype it was made with.
    JSValueRef functionConstructor = getProperty(ctx, JSContextGetGlobalObject(ctx), kHelperFunctionProperty.get());
    if (JSObjectRef function = objectOrNull(ctx, functionConstructor))
        JSObjectSetPrototype(ctx, constructor, getProperty(ctx, function, kHelperPrototypeProperty.get()));
    // So that a value's constructor is its class, as a browser's interface objects have it.
    JSObjectSetProperty(ctx, prototype, kHelperConstructorProperty.get(), constructor, kJSPropertyAttributeDontEnum,
                        nullptr);
    return constructor;
}

}  // namespace

void registerClass(JSContextRef ctx, JSObjectRef target, JSClassRef cls, const char* name,
                   JSObjectCallAsConstructorCallback construct, std::span<const FunctionRow> classFunctions) {
    if (!target || !cls) return;
    // Fetched first, so that a failure leaves target untouched.
    JSObjectRef prototype = classPrototype(ctx, cls);
    if (!prototype) return;
    JSObjectRef constructor = makeConstructor(ctx, name, prototype, construct);
    addFunctions(ctx, constructor, classFunctions);
    setPropertyByName(ctx, target, name, constructor);
}

void registerClassOnPlainPrototype(JSContextRef ctx, JSObjectRef target, JSClassRef cls, const char* name,
                                   std::span<const FunctionRow> classFunctions,
                                   const JSStaticFunction* instanceFunctions) {
    if (!target || !cls) return;
    JSObjectRef prototype = makeObject(ctx);
    for (const JSStaticFunction* row = instanceFunctions; row && row->name; ++row) {
        OwnedString functionName(row->name);
        // Written directly and not through setProperty, which would drop the attributes the table
        // row asks for.
        JSObjectSetProperty(ctx, prototype, functionName.get(),
                            JSObjectMakeFunctionWithCallback(ctx, functionName.get(), row->callAsFunction),
                            row->attributes, nullptr);
    }
    // A null construct callback makes `new` throw through notConstructible, so only native code
    // creates these objects.
    JSObjectRef constructor = makeConstructor(ctx, name, prototype, nullptr);
    addFunctions(ctx, constructor, classFunctions);
    setPropertyByName(ctx, target, name, constructor);
    // The class's own prototype, which the engine gives every new object of the class, is never
    // seen by scripts: it keeps the plain one as its prototype for createWrapperOnPlainPrototype.
    // The engine holds it weakly and would make a new one without the link, so it is kept for the
    // context's life.
    JSObjectRef own = classPrototype(ctx, cls);
    // By now the constructor is already on target; only the link between the two prototypes is
    // left out.
    if (!own) return;
    JSValueProtect(ctx, own);
    // A new object of the class now has the chain own, then prototype. Two steps up from it lead
    // to the plain prototype, and instanceof already holds for it on the second pass of
    // hasInstanceByPrototype.
    JSObjectSetPrototype(ctx, own, prototype);
}

}  // namespace larch::jsc
