// The app's sample game: a canvas-2D page that talks to the shell through ExternalInterface. It sends
// "__hs" and "__login" when loaded. Its buttons send the rest: "Enter" the server check
// ("__selectServer", then the role's report "__onLogin"), "Pay" a purchase ("__pay"), "Gifts",
// "Store" and "Discount" open the props mall's windows ("__openGmShop", "__openResourceStore",
// "__openSuperDiscount"), "Logout" logs out ("__doLogout"), after which the shell starts the game
// again on a new engine. Every message sent and every answer is drawn as a short status line
// ("logged in as …", "paid 6 元", "code 402"), wrapped to the screen, in either orientation; the
// replies themselves, which carry the login's token, are never shown. It tells its buttons to whoever drives it ("@buttons", their
// rectangles in CSS pixels) each time it lays them out.
//
// Opened without "?play=taps" it plays its demo road alone: it enters after its login, pays 3 s after
// its role report and logs out 3 s after that answer; the game that comes back after its own logout
// (a mark in localStorage tells it) logs in and waits for the player. Its state is on window.appGame.
(function () {
  var role = { userId: '10001', name: '游侠', level: 3, serverId: '1', serverName: '松谷一区', balance: 0 };
  var order = { id: 'bill-0001', itemId: 'gem.60', itemName: '60钻石', itemDesc: '一袋钻石', cost: 6, ext: 'demo' };
  var LOGGED_OUT = 'appSample.loggedOut';
  var auto = !/[?&]play=taps\b/.test(location.search || '');
  var game = window.appGame = { sent: [], answers: {}, lines: [], buttons: [], entered: false, relogin: false, auto: auto };
  try {
    game.relogin = localStorage.getItem(LOGGED_OUT) === '1';
    localStorage.removeItem(LOGGED_OUT);
  } catch (e) {}
  var screen, screenCtx, canvas, ctx, ratio = window.devicePixelRatio || 1;
  var orders = 0;

  // A value from a reply, cut short: replies are the servers' and may be long.
  function short(text) {
    text = String(text === undefined || text === null ? '' : text).replace(/\s+/g, ' ');
    return text.length > 40 ? text.slice(0, 37) + '...' : text;
  }

  // The screen's canvas starts each frame empty: the picture is kept in a canvas of its own.
  var dirty = true, rows = [];
  // Each line also goes to the console, where the app's log keeps it.
  function say(line) {
    game.lines.push(line);
    console.log('app-sample: ' + line);
    dirty = true;
  }

  // `status` is the line the player reads: what was asked, or what the answer says.
  function send(name, value, status) {
    game.sent.push(name);
    say('> ' + status);
    ExternalInterface.call(name, value);
  }

  // `status` turns the parsed answer (null when it is not JSON) into the player's line.
  function answered(name, status, handler) {
    window[name] = function (value) {
      game.answers[name] = value;
      say('< ' + status(parse(value)));
      if (handler) handler(value);
    };
  }

  function codeOf(answer) {
    return answer !== null && typeof answer === 'object' && 'code' in answer ? answer.code : '?';
  }

  function parse(text) {
    try { return JSON.parse(text); } catch (e) { return null; }
  }

  answered('__hs', function (answer) {
    return answer && answer.client ? 'the app answered (' + short(answer.client) + ')' : 'the app answered';
  });
  function selectServer() {
    send('__selectServer', JSON.stringify({ serverId: role.serverId, serverName: role.serverName }),
         'entering ' + role.serverName);
  }

  function logout() {
    try { localStorage.setItem(LOGGED_OUT, '1'); } catch (e) {}
    send('__doLogout', '', 'logging out');
  }

  function pay() {
    // Each purchase is a bill of its own.
    orders += 1;
    order.id = 'bill-000' + orders;
    send('__pay', JSON.stringify(order), 'paying ' + order.cost + ' 元 for ' + order.itemName);
  }

  answered('__login', function (answer) {
    var args = answer && answer.loginArgs;
    if (codeOf(answer) !== 0 || !args) return 'login failed, code ' + codeOf(answer);
    return 'logged in as ' + short(args.super_user_id || 'a player');
  }, function (value) {
    var tokens = parse(value);
    if (tokens && tokens.loginArgs) role.uid = String(tokens.loginArgs.super_user_id || '');
    if (game.relogin || !auto) {
      say('logged in: tap Enter to play');
      return;
    }
    selectServer();
  });
  answered('__selectServer', function (answer) {
    return codeOf(answer) === 1 ? 'entered ' + role.serverName : 'not entered, code ' + codeOf(answer);
  }, function (value) {
    var answer = parse(value);
    if (!answer || answer.code !== 1) return;
    game.entered = true;
    dirty = true;
    send('__onLogin', JSON.stringify(role), role.name + ' (level ' + role.level + ') plays');
    if (game.relogin || !auto) return;
    // The shop knows the role once its report is through: the purchase comes a moment later.
    setTimeout(pay, 3000);
  });
  var paidOnce = false;
  answered('__pay', function (answer) {
    // The answer names the bill it settles.
    var bill = (answer && parse(answer.data)) || order;
    if (codeOf(answer) !== 0) return 'not paid, code ' + codeOf(answer);
    return 'paid ' + short(bill.cost) + ' 元 (' + short(bill.id) + ')';
  }, function () {
    if (game.relogin || paidOnce || !auto) return;
    paidOnce = true;
    setTimeout(logout, 3000);
  });
  answered('__doLogout', function () { return 'logged out'; });
  answered('__openGmShop', function () { return 'the gifts window answered'; });
  answered('__openResourceStore', function () { return 'the store answered'; });
  answered('__openSuperDiscount', function () { return 'the discount window answered'; });

  // The engine's game library namespace is always present, so the host's answers go to its
  // receiver; this game has no library and receives them itself.
  if (typeof larch_native !== 'undefined') {
    larch_native.receivedPluginInfo = function (json) {
      var message = parse(json);
      if (message && typeof window[message.functionName] === 'function') window[message.functionName](message.value);
    };
  }

  function whenEntered(action) {
    return function () { if (game.entered) action(); else selectServer(); };
  }
  var buttons = [
    { label: 'Pay', action: whenEntered(pay) },
    { label: 'Gifts', action: whenEntered(function () { send('__openGmShop', '', 'opening the gifts'); }) },
    { label: 'Store', action: whenEntered(function () { send('__openResourceStore', '', 'opening the store'); }) },
    { label: 'Discount', action: whenEntered(function () { send('__openSuperDiscount', '', 'opening the discounts'); }) },
    { label: 'Logout', action: logout }
  ];

  // Three buttons a row along the bottom, clear of the screen's edges.
  function layoutButtons(width, height) {
    var columns = 3, gap = 12, h = 40;
    var w = Math.min(140, (width - 40 - gap * (columns - 1)) / columns);
    var rows = Math.ceil(buttons.length / columns);
    var left = (width - (w * columns + gap * (columns - 1))) / 2;
    var top = height - 24 - rows * h - (rows - 1) * gap;
    buttons.forEach(function (b, i) {
      b.rect = [left + (i % columns) * (w + gap), top + Math.floor(i / columns) * (h + gap), w, h];
    });
    game.buttons = buttons.map(function (b) { return { label: b.label, rect: b.rect }; });
    game.buttonsTop = top;
    ExternalInterface.call('@buttons', JSON.stringify(game.buttons));
  }

  // The line's words in rows no wider than `width`; a word wider than that is cut by characters.
  function wrap(text, width) {
    var rows = [], row = '';
    text.split(' ').forEach(function (word) {
      var next = row ? row + ' ' + word : word;
      if (ctx.measureText(next).width <= width) { row = next; return; }
      if (row) rows.push(row);
      row = '';
      for (var i = 0; i < word.length; i++) {
        if (ctx.measureText(row + word.charAt(i)).width > width && row) { rows.push(row); row = ''; }
        row += word.charAt(i);
      }
    });
    if (row) rows.push(row);
    return rows;
  }

  // The picture is drawn into a canvas of its own when something changed and copied each frame.
  function frame() {
    if (dirty) draw();
    screenCtx.setTransform(1, 0, 0, 1, 0, 0);
    screenCtx.drawImage(canvas, 0, 0);
    requestAnimationFrame(frame);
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
    // The latest lines that fit between the title and the buttons, each wrapped to the screen.
    var rowHeight = 18, top = 56;
    {
      var room = Math.max(0, Math.floor((game.buttonsTop - 12 - top) / rowHeight));
      rows = [];
      for (var i = game.lines.length - 1; i >= 0 && rows.length < room; i--) {
        var colour = game.lines[i].charAt(0) === '<' ? '#9be29b' : '#ffffff';
        var wrapped = wrap(game.lines[i], width - 40);
        for (var j = wrapped.length - 1; j >= 0 && rows.length < room; j--) rows.unshift({ text: wrapped[j], colour: colour });
      }
      dirty = false;
    }
    rows.forEach(function (row, k) {
      ctx.fillStyle = row.colour;
      ctx.fillText(row.text, 20, top + k * rowHeight);
    });
    ctx.textAlign = 'center';
    buttons.forEach(function (b) {
      var r = b.rect;
      ctx.fillStyle = '#f5c022';
      ctx.fillRect(r[0], r[1], r[2], r[3]);
      ctx.fillStyle = '#16324f';
      ctx.font = 'bold 16px sans-serif';
      ctx.fillText(b.label === 'Pay' && !game.entered ? 'Enter' : b.label, r[0] + r[2] / 2, r[1] + 11);
    });
    ctx.textAlign = 'left';
  }

  function tapped(event) {
    var touch = (event.changedTouches && event.changedTouches[0]) || event;
    var x = touch.clientX, y = touch.clientY;
    buttons.forEach(function (b) {
      var r = b.rect;
      if (x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3]) b.action();
    });
  }

  function fit() {
    screen.width = canvas.width = window.innerWidth * ratio;
    screen.height = canvas.height = window.innerHeight * ratio;
    screen.style.width = window.innerWidth;
    screen.style.height = window.innerHeight;
    layoutButtons(window.innerWidth, window.innerHeight);
    dirty = true;
  }

  window.addEventListener('load', function () {
    screen = document.createElement('canvas');
    document.body.appendChild(screen);
    screenCtx = screen.getContext('2d');
    canvas = document.createElement('canvas');
    ctx = canvas.getContext('2d');
    fit();
    window.addEventListener('resize', fit);
    screen.addEventListener('touchend', tapped);
    requestAnimationFrame(frame);
    send('__hs', JSON.stringify({ game: 'app-sample', version: 1 }), 'saying hello to the app');
    send('__login', '', 'logging in');
  });
})();
