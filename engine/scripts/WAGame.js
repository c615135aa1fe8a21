// larch://native/WAGame.js: a placeholder. It defines nothing until the mini-game adapter lands;
// the player runs it at its place in the launch of runtime modes 1 and 2.
