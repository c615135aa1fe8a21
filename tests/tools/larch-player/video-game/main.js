// A web game with its clip beside it: the clip is shown and paused at once, so that only the
// window's keys let it go on. Space resumes it to its end; it is shown and paused again, and
// Escape closes it. Every step is logged.
var video = document.createElement('video');
var ended = 0;
video.addEventListener('canplay', function () {
  video.play();
  video.pause();
  console.log('paused');
});
video.addEventListener('ended', function () {
  ended++;
  console.log('ended ' + ended);
  if (ended === 1) {
    video.play();
    video.pause();
    console.log('paused again');
  }
});
video.addEventListener('error', function () { console.log('error'); });
video.src = 'clip.mp4';
video.load();
