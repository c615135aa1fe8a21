// A tiny mini-game that plays one beep through wx.createInnerAudioContext and reports each event
// on the console: the sound file ships in the package, and the adapter hands the decoder a file on
// disk. Frames keep coming until the beep has ended, so the engine's audio update runs.
// Headless, with OpenAL writing a file instead of a sound card:
//   printf '[general]\ndrivers = wave\n[wave]\nfile = /tmp/beep.wav\n' > /tmp/alsoft.conf
//   ALSOFT_CONF=/tmp/alsoft.conf build/default/tools/larch-player/larch-player --frames 300 samples/audio-beep
var frames = 0;

var beep = wx.createInnerAudioContext();
beep.onCanplay(function () {
  console.log('audio-beep: ready at frame ' + frames + ', ' + beep.duration.toFixed(2) + ' s long');
});
beep.onPlay(function () { console.log('audio-beep: playing'); });
beep.onEnded(function () { console.log('audio-beep: ended at frame ' + frames); });
beep.onError(function (e) { console.log('audio-beep: the sound could not be loaded (' + e.errMsg + ')'); });
beep.autoplay = true;
beep.volume = 0.8;
beep.src = 'beep.wav';

function onFrame() {
  frames++;
  requestAnimationFrame(onFrame);
}
requestAnimationFrame(onFrame);
