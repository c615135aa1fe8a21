// The DOM's exception, for pages that test `instanceof DOMException` or read `name` and `code`.
// The legacy codes pages test.
var CODES = { IndexSizeError: 1, SyntaxError: 12, InvalidStateError: 11, QuotaExceededError: 22 };

function DOMException(message, name) {
    this.message = message === undefined ? '' : String(message);
    this.name = name === undefined ? 'Error' : String(name);
    this.code = CODES[this.name] || 0;
}
DOMException.prototype = Object.create(Error.prototype);
DOMException.prototype.constructor = DOMException;
DOMException.QUOTA_EXCEEDED_ERR = 22;

exports.DOMException = DOMException;
