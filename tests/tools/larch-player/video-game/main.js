// A web game with its clip beside it: the clip is shown and paused at once, so that only the
// window's keys and the player's buttons let it go on. Space resumes it to its end; it is shown
// and paused again, and Escape closes it; shown and paused a third time, its Close button closes
// it. Every step is logged, and so is every touch that reaches the game.
var video = document.createElement('video');
var ended = 0;
function showPaused(line) {
  video.play();
  video.pause();
  console.log(line);
}
video.addEventListener('canplay', function () { showPaused('paused'); });
video.addEventListener('ended', function () {
  ended++;
  console.log('ended ' + ended);
  if (ended === 1) showPaused('paused again');
  if (ended === 2) showPaused('paused a third time');
});
video.addEventListener('error', function () { console.log('error'); });
video.src = 'clip.mp4';
video.load();
var board = document.createElement('canvas');
document.body.appendChild(board);
board.addEventListener('touchstart', function () { console.log('touched'); });
