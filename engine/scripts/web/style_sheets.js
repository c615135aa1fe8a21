// The font sizes a page's <style> sheets give its elements, as a browser cascades them: of the
// rules whose selector matches, the one most specific and then latest wins, !important above the
// rest. Rules inside @-blocks (@media and the like) are not read here.
var selectors = require('web/selectors');

// Comments, then one rule or @-statement at a time.
var COMMENT = /\/\*[\s\S]*?\*\//g;
var IMPORTANT = /\s*!\s*important\s*$/i;
// A sheet longer than any page writes is read no further than this.
var MAX_TEXT = 1 << 20;

// The index of the '}' closing the block whose '{' is at `open`, or the text's end.
function blockEnd(text, open) {
    var depth = 0;
    for (var i = open; i < text.length; i++) {
        var c = text.charAt(i);
        if (c === '{') ++depth;
        else if (c === '}' && --depth === 0) return i;
    }
    return text.length;
}

// The last font-size declaration of a block: {value, important}, an important one above a later
// plain one; null for none.
function fontSizeDeclaration(block) {
    var found = null;
    block.split(';').forEach(function (declaration) {
        var colon = declaration.indexOf(':');
        if (colon < 0 || declaration.slice(0, colon).trim().toLowerCase() !== 'font-size') return;
        var value = declaration.slice(colon + 1);
        var important = IMPORTANT.test(value);
        value = value.replace(IMPORTANT, '').trim();
        if (value && (important || !found || !found.important)) found = { value: value, important: important };
    });
    return found;
}

// How specific a compound list is, as one number: ids, then classes, attributes and pseudo-classes,
// then tags. Walks whatever nesting the selector reader gives its chains.
function specificity(part) {
    if (Array.isArray(part)) return part.reduce(function (sum, item) { return sum + specificity(item); }, 0);
    if (!part || typeof part !== 'object') return 0;
    var classes = (part.classes ? part.classes.length : 0) + (part.attributes ? part.attributes.length : 0) +
                  (part.states ? part.states.length : 0) + (part.nth ? part.nth.length : 0);
    return (part.ids ? part.ids.length : 0) * 1e6 + classes * 1e3 + (part.tag ? 1 : 0);
}

// The font-size rules of a sheet's text: [{chain, specificity, order, value, important}].
function readRules(text) {
    text = text.slice(0, MAX_TEXT).replace(COMMENT, ' ');
    var rules = [];
    var at = 0;
    while (at < text.length) {
        var open = text.indexOf('{', at);
        if (open < 0) break;
        var head = text.slice(at, open).trim();
        var close = blockEnd(text, open);
        if (head.charAt(0) === '@') {
            // A statement such as @import ends at its ';'; a block rule is passed whole.
            var semicolon = text.indexOf(';', at);
            if (semicolon >= 0 && semicolon < open) {
                at = semicolon + 1;
                continue;
            }
        } else {
            var declaration = fontSizeDeclaration(text.slice(open + 1, close));
            var parsed = declaration && head ? selectors.parse(head) : null;
            if (parsed && parsed.chains) {
                parsed.chains.forEach(function (chain) {
                    rules.push({ chain: chain, specificity: specificity(chain), order: rules.length,
                                 value: declaration.value, important: declaration.important });
                });
            }
        }
        at = close + 1;
    }
    return rules;
}

// The rules of the sheets' texts, read again only when the texts changed; `holder` keeps them.
exports.fontSizeRules = function (holder, texts) {
    var text = texts.join('\n');
    if (!holder.$fontSizeRules || holder.$fontSizeRules.text !== text)
        holder.$fontSizeRules = { text: text, rules: readRules(text) };
    return holder.$fontSizeRules.rules;
};

// The font-size text the rules give the element, or undefined when none matches.
exports.declaredFontSize = function (element, rules) {
    var best = null;
    for (var i = 0; i < rules.length; i++) {
        var rule = rules[i];
        if (best && (best.important && !rule.important)) continue;
        if (best && best.important === rule.important && rule.specificity < best.specificity) continue;
        if (selectors.matchesChain(element, rule.chain)) best = rule;
    }
    return best ? best.value : undefined;
};
