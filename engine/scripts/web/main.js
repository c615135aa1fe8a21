// The web adapter's entry module: requires the adapter's modules in their start-up order.
var events = require('shared/events');
['web/blob', 'web/xhr', 'web/websocket', 'web/storage', 'web/indexeddb', 'web/audio',
 'web/display_list_writer'].forEach(function (id) { require(id).install(window); });
