# Read by CTest before a run: one test entry per test suite of a program, running that suite's
# tests in one process. A test of a heavy suite (larch_heavy), or of any suite with larch_alone, gets
# an entry of its own; heavy ones start first. The tests are listed from the program itself, again
# whenever the program, this file or the including one is newer than the list. Set by the including
# file (larch_settings): larch_program, larch_launcher (a list run before it), larch_suites (the
# list's file), larch_timeout, larch_heavy, larch_alone.

# Appends an entry NAME running the tests FILTER selects to larch_entries.
macro(larch_suite_entry name filter cost)
  string(APPEND larch_entries
    "add_test([=[${larch_name}.${name}]=] ${larch_launcher} [=[${larch_program}]=] [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${larch_name}.${name}]=] PROPERTIES TIMEOUT ${larch_timeout} COST ${cost})\n")
endmacro()

if(NOT EXISTS "${larch_suites}" OR "${larch_program}" IS_NEWER_THAN "${larch_suites}" OR
   "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${larch_suites}" OR "${larch_settings}" IS_NEWER_THAN "${larch_suites}")
  get_filename_component(larch_name "${larch_program}" NAME)
  execute_process(COMMAND ${larch_launcher} "${larch_program}" --gtest_list_tests
                  OUTPUT_VARIABLE larch_listing RESULT_VARIABLE larch_result ERROR_VARIABLE larch_errors)
  set(larch_entries "")
  if(NOT larch_result EQUAL 0)
    # A program that cannot list its tests fails as one entry, and is listed again next run.
    string(APPEND larch_entries "add_test([=[${larch_name}.list]=] ${larch_launcher} [=[${larch_program}]=] --gtest_list_tests)\n")
    file(WRITE "${larch_suites}.failed" "${larch_errors}")
  else()
    # Parameter texts after "#" may hold list separators; they are not needed.
    string(REGEX REPLACE "[;\\[\\]]" "_" larch_listing "${larch_listing}")
    string(REPLACE "\n" ";" larch_lines "${larch_listing}")
    set(larch_suite "")
    foreach(larch_line IN LISTS larch_lines ITEMS "")
      if(larch_line MATCHES "^  ([A-Za-z_][A-Za-z0-9_/]*)")
        math(EXPR larch_count "${larch_count} + 1")
        if(larch_split)
          larch_suite_entry("${larch_suite}.${CMAKE_MATCH_1}" "${larch_suite}.${CMAKE_MATCH_1}" ${larch_split_cost})
        endif()
        continue()
      endif()
      if(larch_suite AND NOT larch_split)
        larch_suite_entry("${larch_suite}" "${larch_suite}.*" ${larch_count})
      endif()
      set(larch_suite "")
      if(larch_line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
        set(larch_suite "${CMAKE_MATCH_1}")
        set(larch_count 0)
        list(FIND larch_heavy "${larch_suite}" larch_at)
        set(larch_split ${larch_alone})
        set(larch_split_cost 1)
        if(larch_at GREATER -1)
          set(larch_split ON)
          set(larch_split_cost 10000)
        endif()
      endif()
    endforeach()
  endif()
  file(WRITE "${larch_suites}" "${larch_entries}")
endif()
include("${larch_suites}")
