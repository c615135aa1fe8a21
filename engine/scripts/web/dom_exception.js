// The DOM's exception, for pages that test `instanceof DOMException` or read `name` and `code`.
function DOMException(message, name) {
    this.message = message === undefined ? '' : String(message);
    this.name = name === undefined ? 'Error' : String(name);
    this.code = this.name === 'QuotaExceededError' ? 22 : 0;
}
DOMException.prototype = Object.create(Error.prototype);
DOMException.prototype.constructor = DOMException;
DOMException.QUOTA_EXCEEDED_ERR = 22;

exports.DOMException = DOMException;
