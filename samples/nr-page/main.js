// A small stand-in game library drawing a scene through the native display list: a tile drawn into
// a render surface and shown by two bitmaps (one through a colour filter), a shape and a text.
(function () {
  var W = 128, H = 96;
  var native = larch_native;
  if (typeof native.NativeDisplayObject !== 'function') {
    window.nrPage = { failure: 'no native display list (is the option "nativeRender" on?)' };
    return;
  }
  var Node = native.NativeDisplayObject;

  // What the writer asks of the game library.
  var start = Date.now();
  window.larch = {
    getTimer: function () { return Date.now() - start; },
    startTick: function (tick, thisObject) { larch.tick = tick; larch.tickThis = thisObject; },
    error: function (message) { console.error('nr-page: ' + message); }
  };
  native.rootWebGLBuffer = { width: W, height: H };

  // What the scene keeps for its whole life is made first, as a game library makes its stage
  // before it starts the native renderer: each gets its native id when the renderer starts.
  var root = new Node(13);
  var surface = new native.NativeRenderSurface({}, 32, 32);
  var data = new native.NativeBitmapData();
  data.$init();
  // Swaps red and blue.
  var swap = {
    type: 'colorTransform',
    $uniforms: {
      matrix: [0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1],
      colorAdd: { x: 0, y: 0, z: 0, w: 0 }
    }
  };
  Node.createFilter(swap);

  native.initNativeRender();
  native.nrResize(W, H);

  var childCount = 0;
  function add(node, x, y) {
    root.addChildAt(node.id, childCount++);
    node.setX(x);
    node.setY(y);
    return node;
  }
  // A graphics node filled with one shape; its cached picture is redrawn when told.
  function shape(colour, draw) {
    var g = new Node(8);
    g.setBeginFill(colour, 1);
    draw(g);
    g.setEndFill();
    Node.disposeGraphicData({ $targetDisplay: { $nativeDisplayObject: g } });
    return g;
  }

  // The script keeps every node it shows: a node it drops is freed, tree or not.
  var background = add(shape(0x203040, function (g) { g.setDrawRect(0, 0, W, H); }), 0, 0);

  // The tile: drawn once into a render surface, then the source of a bitmap data.
  var tile = shape(0xE04020, function (g) { g.setDrawRect(0, 0, 32, 32); });
  native.updateNativeRender();
  native.activateBuffer({ surface: surface, width: 32, height: 32 });
  native.nrRenderDisplayObject(tile.id, 1, false, 0, 0, 0, 0);
  native.activateBuffer(null);
  Node.setSourceToNativeBitmapData(data, surface);
  var texture = {
    bitmapData: { source: surface, $nativeBitmapData: data },
    $bitmapX: 0, $bitmapY: 0, $bitmapWidth: 32, $bitmapHeight: 32, $offsetX: 0, $offsetY: 0,
    $getTextureWidth: function () { return 32; }, $getTextureHeight: function () { return 32; },
    $sourceWidth: 32, $sourceHeight: 32, $rotated: false
  };

  var plain = add(new Node(1), 8, 8);
  plain.setTexture(texture);

  // The same tile with red and blue swapped by the colour-transform filter.
  var swapped = add(new Node(1), 48, 8);
  swapped.setTexture(texture);
  Node.setDataToFilter(swap);
  swapped.setFilters([swap]);

  var circle = add(shape(0x40C060, function (g) { g.setDrawCircle(0, 0, 14); }), 104, 24);

  var label = add(new Node(7), 8, 52);
  label.setTextFieldWidth(112);
  label.setTextFieldHeight(36);
  label.setFontSize(24);
  label.setTextColor(0xFFFFFF);
  label.setBold(true);
  label.setText('Larch');

  // The stream (empty once the scene is built) is handed over and the picture drawn every frame.
  var frames = 0;
  function frame() {
    if (larch.tick) larch.tick.call(larch.tickThis, larch.getTimer());
    native.updateNativeRender();
    native.nrRender();
    ++frames;
    window.nrPage.frames = frames;
    requestAnimationFrame(frame);
  }
  window.nrPage = { failure: '', frames: 0, nodes: {
    root: root, background: background, tile: tile, surface: surface, data: data,
    plain: plain, swapped: swapped, circle: circle, label: label
  } };
  requestAnimationFrame(frame);
})();
