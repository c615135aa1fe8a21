// The DOM script classes: table rows forwarding to the document and node operations, and the
// conversions of their node, list, attribute and rectangle results.
#include "engine/core/dom/dom_bindings.h"

#include "engine/core/dom/dom_node.h"
#include "engine/core/dom/dom_parser.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/predefined_names.h"
#include "engine/core/script/script_args.h"
#include "engine/core/script/script_registrations.h"

#include <cstdio>
#include <iterator>
#include <optional>
#include <vector>

namespace larch {

namespace {

// The object a script answers for the node: the one its wrapper names as its face (an element of
// the adapter's own that the node stands for in the tree), else the wrapper. An <img> met without
// one is given its image element first (the wrapper's $adoptImage), so a page's markup image is
// the same kind of element a script's is.
JSValueRef faceOf(JSContextRef ctx, DomNode* node) {
    static const jsc::CachedString kFace("$face");
    static const jsc::CachedString kAdopt("$adoptImage");
    JSValueRef wrapper = jsc::wrapNativeObject(ctx, node);
    if (!wrapper || !JSValueIsObject(ctx, wrapper)) return wrapper;
    auto object = const_cast<JSObjectRef>(wrapper);
    JSValueRef face = JSObjectGetProperty(ctx, object, kFace.get(), nullptr);
    if (face && JSValueIsObject(ctx, face)) return face;
    if (!node->faceless()) return wrapper;
    JSValueRef adopt = JSObjectGetProperty(ctx, object, kAdopt.get(), nullptr);
    if (!adopt || !JSValueIsObject(ctx, adopt)) return wrapper;
    auto function = const_cast<JSObjectRef>(adopt);
    if (!JSObjectIsFunction(ctx, function)) return wrapper;
    JSValueRef thrown = nullptr;
    JSObjectCallAsFunction(ctx, function, object, 0, nullptr, &thrown);
    face = JSObjectGetProperty(ctx, object, kFace.get(), nullptr);
    return face && JSValueIsObject(ctx, face) ? face : wrapper;
}

}  // namespace

// Result conversions, found by the trampolines through the argument types.
JSValueRef toResult(JSContextRef ctx, DomNode* node) {
    return node ? faceOf(ctx, node) : jsc::ScriptNumbers::undefined(ctx);
}

JSValueRef toResult(JSContextRef ctx, const std::vector<DomNode*>& nodes) {
    std::vector<JSValueRef> values;
    values.reserve(nodes.size());
    for (DomNode* node : nodes) values.push_back(faceOf(ctx, node));
    JSObjectRef array = jsc::makeArray(ctx, values.size(), values.data());
    if (!array) std::puts("Failed to make array.");
    return array;
}

// [{name, value, nodeName, nodeValue}, ...]; undefined for a node that is not an element.
JSValueRef toResult(JSContextRef ctx, const std::optional<std::vector<DomAttribute>>& attributes) {
    if (!attributes) return jsc::ScriptNumbers::undefined(ctx);
    std::vector<JSValueRef> values;
    values.reserve(attributes->size());
    for (const DomAttribute& attribute : *attributes) {
        JSObjectRef object = jsc::makeObject(ctx);
        JSValueRef name = jsc::makeScriptString(ctx, attribute.name);
        JSValueRef value = jsc::makeScriptString(ctx, attribute.value);
        jsc::setPropertyByName(ctx, object, "name", name);
        jsc::setPropertyByName(ctx, object, "value", value);
        jsc::setPropertyByName(ctx, object, "nodeName", name);
        jsc::setPropertyByName(ctx, object, "nodeValue", value);
        values.push_back(object);
    }
    JSObjectRef array = jsc::makeArray(ctx, values.size(), values.data());
    if (!array) std::puts("Failed to make array.");
    return array;
}

JSValueRef jsc::toResult(JSContextRef ctx, const platform::ui::Rect& rect) {
    JSObjectRef object = jsc::makeObject(ctx);
    const auto set = [&](int name, double value) {
        jsc::setProperty(ctx, object, jsc::predefinedName(name), jsc::ScriptNumbers::number(ctx, value));
    };
    set(jsc::kNameX, rect.minX());
    set(jsc::kNameY, rect.minY());
    set(jsc::kNameWidth, rect.size.width);
    set(jsc::kNameHeight, rect.size.height);
    set(jsc::kNameLeft, rect.minX());
    set(jsc::kNameTop, rect.minY());
    set(jsc::kNameRight, rect.maxX());
    set(jsc::kNameBottom, rect.maxY());
    return object;
}

namespace {

using jsc::Forward;

// The getter of a read-only value: the node operation's result; undefined when `this` is no node.
template <auto Operation>
struct NodeValue;

template <class R, R (DomNode::*Operation)()>
struct NodeValue<Operation> {
    static JSValueRef get(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef*) {
        using jsc::toResult;
        DomNode* node = jsc::thisObjectAs<DomNode>(ctx, object);
        if (!node) return jsc::ScriptNumbers::undefined(ctx);
        return toResult(ctx, (node->*Operation)());
    }
};

// The adapter's function of the name on the node's wrapper; null when it has none.
JSObjectRef adapterFunction(JSContextRef ctx, JSObjectRef object, const jsc::CachedString& name) {
    JSValueRef value = JSObjectGetProperty(ctx, object, name.get(), nullptr);
    if (!value || !JSValueIsObject(ctx, value)) return nullptr;
    auto function = const_cast<JSObjectRef>(value);
    return JSObjectIsFunction(ctx, function) ? function : nullptr;
}

// childNodes: the live list the adapter keeps for the node ($liveChildNodes), so that reading it
// each step of a loop costs no new list; a new array of the children where there is none.
JSValueRef childNodesValue(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef* exception) {
    static const jsc::CachedString kLive("$liveChildNodes");
    DomNode* node = jsc::thisObjectAs<DomNode>(ctx, object);
    if (!node) return jsc::ScriptNumbers::undefined(ctx);
    if (JSObjectRef live = adapterFunction(ctx, object, kLive))
        return JSObjectCallAsFunction(ctx, live, object, 0, nullptr, exception);
    return toResult(ctx, node->childNodes());
}

// parentNode: null for a node without one, as a browser's. The page's root element's parent is the
// script's document, which the tree does not hold: the adapter names it as $rootParent.
JSValueRef parentNodeValue(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef*) {
    static const jsc::CachedString kRootParent("$rootParent");
    DomNode* node = jsc::thisObjectAs<DomNode>(ctx, object);
    if (!node) return JSValueMakeNull(ctx);
    if (DomNode* parent = node->parentNode()) return faceOf(ctx, parent);
    if (!node->isPageRoot()) return JSValueMakeNull(ctx);
    JSValueRef document = JSObjectGetProperty(ctx, object, kRootParent.get(), nullptr);
    return document && JSValueIsObject(ctx, document) ? document : JSValueMakeNull(ctx);
}

// innerText: read and written by the adapter ($innerText, $setInnerText), which knows how a browser
// renders the text; without it, the text below an element, and written, nothing.
JSValueRef innerTextValue(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef* exception) {
    static const jsc::CachedString kRead("$innerText");
    DomNode* node = jsc::thisObjectAs<DomNode>(ctx, object);
    if (!node) return jsc::ScriptNumbers::undefined(ctx);
    if (JSObjectRef read = adapterFunction(ctx, object, kRead))
        return JSObjectCallAsFunction(ctx, read, object, 0, nullptr, exception);
    return jsc::toResult(ctx, node->innerText());
}

bool setInnerTextValue(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef* exception) {
    static const jsc::CachedString kWrite("$setInnerText");
    if (!jsc::thisObjectAs<DomNode>(ctx, object)) return true;
    if (JSObjectRef write = adapterFunction(ctx, object, kWrite))
        JSObjectCallAsFunction(ctx, write, object, 1, &value, exception);
    return true;
}

constexpr JSStaticFunction kDomParserFunctions[] = {
    {"getElementsByTagName", Forward<&DomParser::getElementsByTagName>::call, 0},
    {"getElementsByName", Forward<&DomParser::getElementsByName>::call, 0},
    {"getElementsByClassName", Forward<&DomParser::getElementsByClassName>::call, 0},
    {"querySelectorAll", Forward<&DomParser::querySelectorAll>::call, 0},
    {"querySelector", Forward<&DomParser::querySelector>::call, 0},
    {"getElementById", Forward<&DomParser::getElementById>::call, 0},
    {"write", Forward<&DomParser::write>::call, 0},
    {"createElement", Forward<&DomParser::createElement>::call, 0},
    {"createTextNode", Forward<&DomParser::createTextNode>::call, 0},
    {nullptr, nullptr, 0},
};

constexpr JSStaticValue kNodeValues[] = {
    {"childNodes", childNodesValue, nullptr, 0},
    {"innerText", innerTextValue, setInnerTextValue, 0},
    {"content", NodeValue<&DomNode::content>::get, nullptr, 0},
    {"nodeValue", NodeValue<&DomNode::nodeValue>::get, nullptr, 0},
    {"parentNode", parentNodeValue, nullptr, 0},
    {nullptr, nullptr, nullptr, 0},
};

constexpr JSStaticFunction kNodeFunctions[] = {
    {"appendChild", Forward<&DomNode::appendChild>::call, 0},
    {"insertBefore", Forward<&DomNode::insertBefore>::call, 0},
    {"removeChild", Forward<&DomNode::removeChild>::call, 0},
    {"contains", Forward<&DomNode::contains>::call, 0},
    // Behind the adapter's textContent and innerHTML accessors, which script elements override.
    {"$textContent", Forward<&DomNode::textContent>::call, 0},
    {"$setTextContent", Forward<&DomNode::setTextContent>::call, 0},
    {"$innerHTML", Forward<&DomNode::innerHTML>::call, 0},
    {"$setInnerHTML", Forward<&DomNode::setInnerHTML>::call, 0},
    {"$outerHTML", Forward<&DomNode::outerHTML>::call, 0},
    {"$setOuterHTML", Forward<&DomNode::setOuterHTML>::call, 0},
    {"$cloneNode", Forward<&DomNode::cloneNode>::call, 0},
    {"$treeChanges", Forward<&DomNode::treeChanges>::call, 0},
    {"$childrenChanges", Forward<&DomNode::childrenChanges>::call, 0},
    {"$searchChanges", Forward<&DomNode::searchChanges>::call, 0},
    // The children read from the tree, behind the adapter's live childNodes.
    {"$childNodes", Forward<&DomNode::childNodes>::call, 0},
    {nullptr, nullptr, 0},
};

constexpr JSStaticValue kElementValues[] = {
    {"tagName", NodeValue<&DomNode::tagName>::get, nullptr, 0},
    {nullptr, nullptr, nullptr, 0},
};

constexpr JSStaticFunction kElementFunctions[] = {
    {"getAttribute", Forward<&DomNode::getAttribute>::call, 0},
    {"setAttribute", Forward<&DomNode::setAttribute>::call, 0},
    {"removeAttribute", Forward<&DomNode::removeAttribute>::call, 0},
    {"getBoundingClientRect", Forward<&DomNode::getBoundingClientRect>::call, 0},
    // Behind the adapter's attributes list.
    {"$attributes", Forward<&DomNode::attributes>::call, 0},
    {nullptr, nullptr, 0},
};

// The element classes below HTMLElement, in registration order, by wrapper class.
struct ElementClass {
    DomNode::ScriptClass index;
    const char* name;
};
constexpr ElementClass kElementClasses[] = {
    {DomNode::kAnchor, "HTMLAnchorElement"},     {DomNode::kCanvas, "HTMLCanvasElement"},
    {DomNode::kVideo, "HTMLVideoElement"},       {DomNode::kInput, "HTMLInputElement"},
    {DomNode::kTextArea, "HTMLTextAreaElement"}, {DomNode::kScript, "HTMLScriptElement"},
};

}  // namespace

namespace jsc {

void registerDomParserClass(JSContextRef ctx, JSObjectRef target) {
    ScriptNumbers::detect(ctx);
    if (!DomParser::scriptClass)
        DomParser::scriptClass = makeClass({.name = "DomParser", .functions = kDomParserFunctions});
    registerClass(ctx, target, DomParser::scriptClass, "DomParser", nullptr);
}

void registerDomNodeClasses(JSContextRef ctx, JSObjectRef target) {
    ScriptNumbers::detect(ctx);
    // "Node" is a base only: no wrapper has exactly that class.
    static const JSClassRef nodeClass =
        makeClass({.name = "Node", .values = kNodeValues, .functions = kNodeFunctions});
    JSClassRef* classes = DomNode::scriptClasses;
    if (!classes[DomNode::kText]) {
        classes[DomNode::kText] = makeClass({.name = "Text", .parent = nodeClass});
        classes[DomNode::kElement] = makeClass(
            {.name = "HTMLElement", .parent = nodeClass, .values = kElementValues, .functions = kElementFunctions});
        for (const ElementClass& element : kElementClasses)
            classes[element.index] = makeClass({.name = element.name, .parent = classes[DomNode::kElement]});
    }
    registerClass(ctx, target, nodeClass, "Node", nullptr);
    registerClass(ctx, target, classes[DomNode::kText], "Text", nullptr);
    registerClass(ctx, target, classes[DomNode::kElement], "HTMLElement", nullptr);
    for (const ElementClass& element : kElementClasses)
        registerClass(ctx, target, classes[element.index], element.name, nullptr);
}

}  // namespace jsc

void installDomBindings() {
    jsc::ScriptRegistrations& steps = jsc::scriptRegistrations();
    steps.domParserClass = &jsc::registerDomParserClass;
    steps.domClasses = &jsc::registerDomNodeClasses;
}

}  // namespace larch
