// The helper layer every binding uses on raw script values: properties, calls, objects, arrays,
// constructors, function tables, exception formatting. Failures print a fixed line and the
// formatted exception on standard output and yield an empty result; nothing throws.
#pragma once

#include "engine/core/script/js_string.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace larch {

class StringBuilder;

namespace jsc {

// One row of a function table: a function property named `name` calling `callback`.
struct FunctionRow {
    const char* name;
    JSObjectCallAsFunctionCallback callback;
};

// Prints message and the formatted exception on standard output.
void printFailure(JSContextRef ctx, const char* message, JSValueRef exception);

// Null (after "Failed to get property") when the read throws.
JSValueRef getProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name);
JSValueRef getScriptPropertyByName(JSContextRef ctx, JSObjectRef object, const char* name);
JSValueRef getPropertyAtIndex(JSContextRef ctx, JSObjectRef object, unsigned index);
// Attribute-free writes; a throwing write prints "Failed to set property".
void setProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef value);
void setPropertyByName(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef value);
void setPropertyAtIndex(JSContextRef ctx, JSObjectRef object, unsigned index, JSValueRef value);

// The value's string form; the empty predefined name (after "Failed toString") when it throws.
OwnedString toJSString(JSContextRef ctx, JSValueRef value);
// Compact JSON text; "" when the conversion throws (the exception goes to exceptionOut when given,
// else it is printed).
std::string toJSON(JSContextRef ctx, JSValueRef value, JSValueRef* exceptionOut = nullptr);

// Null (after printing the exception) when the array cannot be made.
JSObjectRef makeArray(JSContextRef ctx, size_t count, const JSValueRef values[]);
// The exception goes to exceptionOut when given, else it is printed; the result is then null.
JSValueRef callFunction(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argc,
                        const JSValueRef argv[], JSValueRef* exceptionOut = nullptr);
// Reads the property and calls it with object as this when it is a function; null otherwise.
JSValueRef callMethod(JSContextRef ctx, JSObjectRef object, JSStringRef name, size_t argc,
                      const JSValueRef argv[], JSValueRef* exceptionOut = nullptr);
JSObjectRef construct(JSContextRef ctx, JSObjectRef constructor, size_t argc, const JSValueRef argv[],
                      JSValueRef* exceptionOut = nullptr);

// A plain object without class or private data.
JSObjectRef makeObject(JSContextRef ctx);
JSValueRef makeString(JSContextRef ctx, const char* utf8);
JSObjectRef makeFunction(JSContextRef ctx, const char* name, JSObjectCallAsFunctionCallback callback);
void addFunctions(JSContextRef ctx, JSObjectRef object, std::span<const FunctionRow> rows);
void addObjectFunctions(JSContextRef ctx, JSObjectRef object, std::span<const FunctionRow> rows);

// The typed-array type of a value; None (after "Failed typedArrayType") when the query throws.
JSTypedArrayType typedArrayType(JSContextRef ctx, JSValueRef value);

// Appends the exception's text, the source line of a SyntaxError and the stack lines.
void formatException(JSContextRef ctx, JSValueRef exception, StringBuilder& out);
std::string formatException(JSContextRef ctx, JSValueRef exception);
// The current script stack in the formatted form, without its first `skip` lines.
std::string captureStack(JSContextRef ctx, int skip);
// Appends "    at NAME (LOCATION)\n" (or "    at LINE\n") for each stack line up to the first
// empty one, leaving out the first `skip` lines.
void appendStackLines(std::string_view stack, int skip, StringBuilder& out);

// Hands the exception to the script engine of the context (see ScriptEngine::reportException).
void reportException(JSContextRef ctx, JSValueRef exception);

// Script classes. Every class is made with the shared finaliser, and the private data of every
// object of a script class is its native ScriptObject.
struct ClassDefinition {
    const char* name;
    JSClassRef parent = nullptr;
    const JSStaticValue* values = nullptr;       // ended by an empty row
    const JSStaticFunction* functions = nullptr;  // ended by an empty row
};
JSClassRef makeClass(const ClassDefinition& definition);

// A TypeError of the context's own realm with the message, as a browser's bindings throw it.
JSValueRef makeTypeError(JSContextRef ctx, std::string_view message);

// The construct callback of classes that scripts may not construct: throws a TypeError whose text
// reads "TypeError: function is not a constructor".
JSObjectRef notConstructible(JSContextRef ctx, JSObjectRef constructor, size_t argc, const JSValueRef argv[],
                             JSValueRef* exception);
// Stores the class's constructor on target under its name, with class-level functions on it. The
// constructor is a function, as a browser's classes are: `new` runs construct (notConstructible
// when null), a call without new throws, its "prototype" is the class's prototype and instanceof
// follows it.
void registerClass(JSContextRef ctx, JSObjectRef target, JSClassRef cls, const char* name,
                   JSObjectCallAsConstructorCallback construct, std::span<const FunctionRow> classFunctions = {});
// As registerClass, for classes whose calls are hot: the instance functions (a table ended by an
// empty row, the class itself made without them) become ordinary function properties of a plain
// prototype object, in table order. The engine looks a class's function table and its own
// prototype up anew on every call, while a plain prototype is looked up like any script object.
// Scripts see that prototype as the constructor's "prototype" and may change its members; `new`
// and instanceof behave as with registerClass. Wrappers are made with createWrapperOnPlainPrototype.
void registerClassOnPlainPrototype(JSContextRef ctx, JSObjectRef target, JSClassRef cls, const char* name,
                                   std::span<const FunctionRow> classFunctions,
                                   const JSStaticFunction* instanceFunctions);

}  // namespace jsc
}  // namespace larch
