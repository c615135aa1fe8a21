// The web adapter's entry module: requires the adapter's modules in their start-up order.
var events = require('shared/events');
require('web/image').install(window);
require('web/canvas_contexts').install(window);
