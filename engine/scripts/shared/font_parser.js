// Canvas font texts ("bold 24px Arial") to the size, family and style the native text calls take.

// The families of a CSS family list ('"Some Font", Arial, sans-serif'), without their quotes; a
// quoted name may hold commas, and an unquoted one has its runs of blanks made one.
function familyList(text) {
    var families = [];
    var at = 0;
    while (at < text.length) {
        var quote = text.charAt(at);
        var name;
        if (quote === '"' || quote === "'") {
            var close = text.indexOf(quote, at + 1);
            if (close < 0) close = text.length;
            name = text.substring(at + 1, close);
            var comma = text.indexOf(',', close);
            at = comma < 0 ? text.length : comma + 1;
        } else {
            var end = text.indexOf(',', at);
            if (end < 0) end = text.length;
            name = text.substring(at, end).trim().replace(/\s+/g, ' ');
            at = end + 1;
        }
        if (name) families.push(name);
        while (at < text.length && /\s/.test(text.charAt(at))) ++at;
    }
    return families;
}

// A CSS family list as the native text calls take it: its families without quotes, joined with ", ".
exports.familyText = function (text) {
    return familyList(String(text)).join(', ');
};

// {size, family, families, bold, italic}; family is the families joined with ", ", empty when
// the text names none after its size.
exports.parse = function (text) {
    text = String(text);
    var result = { size: 10, family: '', families: [], bold: text.indexOf('bold') >= 0,
                   italic: text.indexOf('italic') >= 0 };
    var items = text.split(',')[0].split(' ');
    var offset = 0;
    for (var i = 0; i < items.length; i++) {
        var item = items[i];
        if (item.indexOf('px') >= 0) {
            result.size = Number(item.replace('px', ''));
            result.families = familyList(text.substring(offset + item.length + 1));
            result.family = result.families.join(', ');
            break;
        }
        offset += item.length + 1;
    }
    return result;
};

// The words a font text may hold before its size, by the part of the font each sets.
var STYLE_WORDS = { italic: 'style', oblique: 'style', 'small-caps': 'variant', bold: 'weight', bolder: 'weight',
                    lighter: 'weight', normal: null };

// A family as a browser writes it back: quoted unless it is one identifier.
function familyName(name) {
    return /^-?[_a-zA-Z][_a-zA-Z0-9-]*$/.test(name) ? name : '"' + name.replace(/(["\\])/g, '\\$1') + '"';
}

// A font text as a browser reads it back once set ("italic bold 24px Arial, serif"), or null for
// one a browser ignores: no size in px, no family, or a word before the size that is no style.
exports.normalise = function (text) {
    text = String(text).trim();
    var match = /^((?:\S+\s+)*?)(\d*\.?\d+)px(?:\/\S+)?\s+(.+)$/.exec(text);
    if (!match) return null;
    var parts = { style: '', variant: '', weight: '' };
    var words = match[1].split(/\s+/).filter(Boolean);
    for (var i = 0; i < words.length; i++) {
        var word = words[i].toLowerCase();
        var part = /^[1-9]00$/.test(word) ? 'weight' :
                   Object.prototype.hasOwnProperty.call(STYLE_WORDS, word) ? STYLE_WORDS[word] : undefined;
        if (part === undefined) return null;
        if (part) parts[part] = word;
    }
    var families = familyList(match[3]);
    if (families.length === 0) return null;
    var size = Number(match[2]);
    return [parts.style, parts.variant, parts.weight, size + 'px'].filter(Boolean).join(' ') + ' ' +
           families.map(familyName).join(', ');
};

// Generic families are always there: a game's font named after one is never reached.
var GENERIC = /^(serif|sans-serif|monospace|cursive|fantasy|system-ui)$/i;

// The font file of the first family that the game library's mapping has, looking no further
// than a generic family; null when there is none.
function mappedPath(families, mapping) {
    if (!mapping) return null;
    for (var i = 0; i < families.length; i++) {
        if (GENERIC.test(families[i])) return null;
        if (Object.prototype.hasOwnProperty.call(mapping, families[i])) return mapping[families[i]] || null;
    }
    return null;
}

// Applies a font text to a canvas 2D context: the family (through the game library's font
// mapping when it has one) when it changed, then the size and style. `state` keeps the last family.
exports.apply = function (context, text, state, mapping) {
    var font = exports.parse(text);
    if (!font.family) return;
    if (font.family !== state.lastFamily) {
        state.lastFamily = font.family;
        context.nativeSetFontPath(mappedPath(font.families, mapping) || font.family);
    }
    context.nativeSetFontInfo(font.size, font.bold, font.italic);
};
