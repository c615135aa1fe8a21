# Included by engine/scripts/CMakeLists.txt: installs the pinned markup library with npm into the
# build folder (its download cached there, so later builds need no network) and joins it with our
# wrapper into ZXMLParser.js. Sets larch_markup_parser_script to the joined script.
find_program(LARCH_NPM npm REQUIRED)
set(larch_markup_source ${CMAKE_CURRENT_LIST_DIR})
set(larch_markup_build ${CMAKE_BINARY_DIR}/npm/markup)
set(larch_markup_lib ${larch_markup_build}/node_modules/@xmldom/xmldom/lib)
set(larch_markup_stamp ${larch_markup_build}/node_modules/.larch-installed)
add_custom_command(
  OUTPUT ${larch_markup_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${larch_markup_build}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${larch_markup_source}/package.json
          ${larch_markup_source}/package-lock.json ${larch_markup_build}
  COMMAND ${LARCH_NPM} ci --prefer-offline --no-audit --no-fund --ignore-scripts
          --cache ${CMAKE_BINARY_DIR}/npm/cache
  COMMAND ${CMAKE_COMMAND} -E touch ${larch_markup_stamp}
  WORKING_DIRECTORY ${larch_markup_build}
  DEPENDS ${larch_markup_source}/package.json ${larch_markup_source}/package-lock.json
  COMMENT "Installing the markup library with npm"
  VERBATIM)

set(larch_markup_parser_script ${larch_scripts_generated}/ZXMLParser.js)
add_custom_command(
  OUTPUT ${larch_markup_parser_script}
  COMMAND ${CMAKE_COMMAND} -DOUT=${larch_markup_parser_script} -DLIB=${larch_markup_lib}
          -DWRAPPER=${larch_markup_source}/dom_parser.js -P ${larch_markup_source}/join_markup_parser.cmake
  DEPENDS ${larch_markup_stamp} ${larch_markup_source}/dom_parser.js ${larch_markup_source}/join_markup_parser.cmake
  COMMENT "Joining ZXMLParser.js"
  VERBATIM)
