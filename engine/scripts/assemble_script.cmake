# cmake -P assemble_script.cmake -DOUT=<file> -DROOT=<dir> -DENTRY=<module id> -DMODULES=<id,id,...>
# Joins module files (ROOT/<id>.js) into one built-in script: each module runs once, when first
# required, with its own module, exports and require; the entry module is required last.
foreach(var OUT ROOT ENTRY MODULES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "assemble_script: ${var} is not set")
  endif()
endforeach()
get_filename_component(script_name "${OUT}" NAME)
set(text "// larch://native/${script_name}: assembled from engine/scripts modules at build time.\n")
string(APPEND text "(function (window) {\n"
  "var __modules = {};\n"
  "var __cache = {};\n"
  "function __require(id) {\n"
  "    var cached = __cache[id];\n"
  "    if (cached) return cached.exports;\n"
  "    var body = __modules[id];\n"
  "    if (!body) throw new Error('built-in module not found: ' + id);\n"
  "    var module = { id: id, exports: {} };\n"
  "    __cache[id] = module;\n"
  "    body.call(window, module, module.exports, __require, window);\n"
  "    return module.exports;\n"
  "}\n")
string(REPLACE "," ";" MODULES "${MODULES}")
foreach(id IN LISTS MODULES)
  file(READ "${ROOT}/${id}.js" body)
  string(APPEND text "__modules['${id}'] = function (module, exports, require, window) {\n${body}\n};\n")
endforeach()
string(APPEND text "__require('${ENTRY}');\n})(this);\n")
file(WRITE "${OUT}.tmp" "${text}")
file(RENAME "${OUT}.tmp" "${OUT}")
