# cmake -P join_markup_parser.cmake -DOUT=<file> -DLIB=<the markup library's lib folder> -DWRAPPER=<dom_parser.js>
# Joins the markup library's files into the one built-in script larch://native/ZXMLParser.js: an
# outer function gets the global object as `window`; each library file runs once, in order, with
# its exports going to one of three private tables (reader, DOM, parser); the wrapper then adds
# window.DOMParser, the only global the script makes.
foreach(var OUT LIB WRAPPER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "join_markup_parser: ${var} is not set")
  endif()
endforeach()

set(text "// larch://native/ZXMLParser.js: joined at build time from the markup library installed by npm\n"
  "// (engine/scripts/markup/package.json) and engine/scripts/markup/dom_parser.js.\n"
  "(function (window) {\n"
  "var reader = {};\n"
  "var dom = {};\n"
  "var parser = {};\n"
  # The DOM builder never reads entities from here: the wrapper hands the reader its own five.
  "var entities = { XML_ENTITIES: {}, HTML_ENTITIES: {}, entityMap: {} };\n"
  # The library's shared conventions live in the DOM table.
  "var tables = { './conventions': dom, './dom': dom, './entities': entities, './sax': reader, './dom-parser': parser };\n"
  "function require(id) {\n"
  "    if (!Object.prototype.hasOwnProperty.call(tables, id)) throw new Error('ZXMLParser: no module ' + id);\n"
  "    return tables[id];\n"
  "}\n")
foreach(pair "conventions:dom" "dom:dom" "sax:reader" "dom-parser:parser")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 file)
  list(GET pair 1 table)
  if(NOT EXISTS "${LIB}/${file}.js")
    message(FATAL_ERROR "join_markup_parser: ${LIB}/${file}.js is missing; run npm ci")
  endif()
  file(READ "${LIB}/${file}.js" body)
  string(APPEND text "(function (exports, require) {\n${body}\n})(${table}, require);\n")
endforeach()
file(READ "${WRAPPER}" wrapper)
string(APPEND text "${wrapper}})(this);\n")
file(WRITE "${OUT}.tmp" "${text}")
file(RENAME "${OUT}.tmp" "${OUT}")
