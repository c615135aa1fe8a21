// A tiny game that plays one beep through larch_native.NativeAudio and reports each callback on
// the console: the sound file ships in the package, and fs.toDiskPath gives the decoder a file on
// disk. Frames keep coming until the beep has ended, so the engine's audio update runs.
// Headless, with OpenAL writing a file instead of a sound card:
//   printf '[general]\ndrivers = wave\n[wave]\nfile = /tmp/beep.wav\n' > /tmp/alsoft.conf
//   ALSOFT_CONF=/tmp/alsoft.conf build/default/tools/larch-player/larch-player --frames 300 samples/audio-beep
var native = larch_native;
var frames = 0;

var path = native.fs.toDiskPath("beep.wav");
console.log("audio-beep: beep.wav " + (path ? "extracted to disk" : "not found"));

var beep = new native.NativeAudio();
beep.setCallbackObject({
  onCanplay: function () {
    console.log("audio-beep: ready at frame " + frames + ", " + beep.duration.toFixed(2) + " s long");
  },
  onPlay: function () { console.log("audio-beep: playing"); },
  onEnd: function () { console.log("audio-beep: ended at frame " + frames); },
  onError: function () { console.log("audio-beep: the sound could not be loaded"); }
});
beep.autoplay = true;
beep.volume = 0.8;
beep.load(path);

function onFrame() {
  frames++;
  native.setOnUpdate(onFrame);
}
native.setOnUpdate(onFrame);
