// A one-line box first; when its editing ends, the keyboard bar. Every notification is logged. The
// page speaks to the engine's text input itself, so it runs as a web game (runtime mode 0).
var input = larch_native.textInput;
input.notify = function (kind, value) {
  console.log('notify ' + kind + ' ' + value);
  if (kind === 2) {
    input.show(3, 0, JSON.stringify({defaultValue: '', maxLength: 20, multiple: false, confirmHold: false}));
    console.log('bar shown');
  }
};
input.wxnotify = function (kind, value) { console.log('wxnotify ' + kind + ' ' + value); };
input.show(1, 7, JSON.stringify({x: 10, y: 40, w: 200, h: 30, text: '', font_size: 16, maxLength: -1}));
console.log('box shown');
