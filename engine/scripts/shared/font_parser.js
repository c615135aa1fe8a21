// Canvas font texts ("bold 24px Arial") to the size, family and style the native text calls take.

// {size, family, bold, italic}; family is empty when the text names none after its size.
exports.parse = function (text) {
    text = String(text);
    var result = { size: 10, family: '', bold: text.indexOf('bold') >= 0, italic: text.indexOf('italic') >= 0 };
    var items = text.split(',')[0].split(' ');
    var offset = 0;
    for (var i = 0; i < items.length; i++) {
        var item = items[i];
        if (item.indexOf('px') >= 0) {
            result.size = Number(item.replace('px', ''));
            result.family = text.substring(offset + item.length + 1);
            break;
        }
        offset += item.length + 1;
    }
    return result;
};

// Applies a font text to a canvas 2D context: the family (through the game library's font
// mapping when it has one) when it changed, then the size and style. `state` keeps the last family.
exports.apply = function (context, text, state, mapping) {
    var font = exports.parse(text);
    if (!font.family) return;
    if (font.family !== state.lastFamily) {
        state.lastFamily = font.family;
        var path = mapping && Object.prototype.hasOwnProperty.call(mapping, font.family) ? mapping[font.family] : null;
        context.nativeSetFontPath(path || font.family);
    }
    context.nativeSetFontInfo(font.size, font.bold, font.italic);
};
