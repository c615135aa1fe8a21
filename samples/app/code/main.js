// The app's sample game: a canvas-2D page that talks to the shell through ExternalInterface. It sends
// "__hs" and "__login" when loaded, then each next step when the answer before it arrives: a server
// check ("__selectServer"), the role's login report ("__onLogin"), 3 s later a purchase ("__pay") and,
// 3 s after its answer, a logout ("__doLogout"), after which the shell starts the game again on a new
// engine. The game that comes back after its own logout (a mark in localStorage tells it) logs in and
// waits for the player: its "Enter" button sends the server check. The buttons send "__pay" and
// "__doLogout" on a tap. Every message sent and every answer is drawn as text. Its state is on
// window.appGame.
(function () {
  var role = { userId: '10001', name: 'Ranger', level: 3, serverId: '1', serverName: 'Pine Valley', balance: 0 };
  var order = { id: 'bill-0001', itemId: 'gem.60', itemName: '60 gems', itemDesc: 'A pouch of gems', cost: 6, ext: 'demo' };
  var LOGGED_OUT = 'appSample.loggedOut';
  var game = window.appGame = { sent: [], answers: {}, lines: [], buttons: [], entered: false, relogin: false };
  try {
    game.relogin = localStorage.getItem(LOGGED_OUT) === '1';
    localStorage.removeItem(LOGGED_OUT);
  } catch (e) {}
  var canvas, ctx, ratio = window.devicePixelRatio || 1;

  function short(text) {
    text = String(text === undefined ? '' : text).replace(/\s+/g, ' ');
    return text.length > 60 ? text.slice(0, 57) + '...' : text;
  }

  function send(name, value) {
    game.sent.push(name);
    game.lines.push('> ' + name + ' ' + short(value));
    ExternalInterface.call(name, value);
  }

  function answered(name, handler) {
    window[name] = function (value) {
      game.answers[name] = value;
      game.lines.push('< ' + name + ' ' + short(value));
      if (handler) handler(value);
    };
  }

  function parse(text) {
    try { return JSON.parse(text); } catch (e) { return null; }
  }

  answered('__hs');
  function selectServer() {
    send('__selectServer', JSON.stringify({ serverId: role.serverId, serverName: role.serverName }));
  }

  function logout() {
    try { localStorage.setItem(LOGGED_OUT, '1'); } catch (e) {}
    send('__doLogout', '');
  }

  answered('__login', function (value) {
    var tokens = parse(value);
    if (tokens && tokens.loginArgs) role.uid = String(tokens.loginArgs.super_user_id || '');
    if (game.relogin) {
      game.lines.push('logged in again: tap Enter to play');
      return;
    }
    selectServer();
  });
  answered('__selectServer', function (value) {
    var answer = parse(value);
    if (!answer || answer.code !== 1) return;
    game.entered = true;
    send('__onLogin', JSON.stringify(role));
    if (game.relogin) return;
    // The shop knows the role once its report is through: the purchase comes a moment later.
    setTimeout(function () { send('__pay', JSON.stringify(order)); }, 3000);
  });
  var paidOnce = false;
  answered('__pay', function () {
    if (game.relogin || paidOnce) return;
    paidOnce = true;
    setTimeout(logout, 3000);
  });
  answered('__doLogout');

  // The engine's game library namespace is always present, so the host's answers go to its
  // receiver; this game has no library and receives them itself.
  if (typeof larch_native !== 'undefined') {
    larch_native.receivedPluginInfo = function (json) {
      var message = parse(json);
      if (message && typeof window[message.functionName] === 'function') window[message.functionName](message.value);
    };
  }

  var buttons = [
    { label: 'Pay', action: function () { if (game.entered) send('__pay', JSON.stringify(order)); else selectServer(); } },
    { label: 'Logout', action: logout }
  ];

  function layoutButtons(width, height) {
    var w = Math.min(140, width / 2 - 30), h = 44, y = height - h - 24;
    buttons[0].rect = [20, y, w, h];
    buttons[1].rect = [width - w - 20, y, w, h];
    game.buttons = buttons.map(function (b) { return { label: b.label, rect: b.rect }; });
  }

  function draw() {
    var width = canvas.width / ratio, height = canvas.height / ratio;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.fillStyle = '#16324f';
    ctx.fillRect(0, 0, width, height);
    ctx.fillStyle = '#f5c022';
    ctx.font = 'bold 20px sans-serif';
    ctx.textBaseline = 'top';
    ctx.fillText('Larch app sample', 20, 20);
    ctx.font = '13px sans-serif';
    // The latest lines only, above where the SDK's windows open.
    var lines = game.lines.slice(-6);
    for (var i = 0; i < lines.length; i++) {
      ctx.fillStyle = lines[i].charAt(0) === '<' ? '#9be29b' : '#ffffff';
      ctx.fillText(lines[i], 20, 56 + i * 20);
    }
    buttons.forEach(function (b) {
      var r = b.rect;
      ctx.fillStyle = '#f5c022';
      ctx.fillRect(r[0], r[1], r[2], r[3]);
      ctx.fillStyle = '#16324f';
      ctx.font = 'bold 16px sans-serif';
      ctx.fillText(b.label === 'Pay' && !game.entered ? 'Enter' : b.label, r[0] + 16, r[1] + 13);
    });
    requestAnimationFrame(draw);
  }

  function tapped(event) {
    var touch = (event.changedTouches && event.changedTouches[0]) || event;
    var x = touch.clientX, y = touch.clientY;
    buttons.forEach(function (b) {
      var r = b.rect;
      if (x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3]) b.action();
    });
  }

  window.addEventListener('load', function () {
    canvas = document.createElement('canvas');
    document.body.appendChild(canvas);
    canvas.width = window.innerWidth * ratio;
    canvas.height = window.innerHeight * ratio;
    canvas.style.width = window.innerWidth;
    canvas.style.height = window.innerHeight;
    ctx = canvas.getContext('2d');
    layoutButtons(window.innerWidth, window.innerHeight);
    canvas.addEventListener('touchend', tapped);
    requestAnimationFrame(draw);
    send('__hs', JSON.stringify({ game: 'app-sample', version: 1 }));
    send('__login', '');
  });
})();
