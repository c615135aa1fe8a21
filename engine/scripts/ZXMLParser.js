// larch://native/ZXMLParser.js: a placeholder. It defines nothing until the markup parser script
// lands; the player runs it at its place in the launch of runtime modes 0 and 2.
