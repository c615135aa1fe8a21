# Read by CTest before a run: one test entry per test suite of a program, running that suite's
# tests in one process; with larch_alone, one entry per test. The tests are listed from the program
# itself, again whenever the program is newer than the list. Set by the including file:
# larch_program, larch_launcher (a list run before it), larch_suites (the list's file),
# larch_timeout, larch_heavy (suites that start first), larch_alone.
if(NOT EXISTS "${larch_suites}" OR "${larch_program}" IS_NEWER_THAN "${larch_suites}")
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
    set(larch_count 0)
    foreach(larch_line IN LISTS larch_lines ITEMS "")
      if(larch_line MATCHES "^  ([A-Za-z_][A-Za-z0-9_/]*)")
        math(EXPR larch_count "${larch_count} + 1")
        if(larch_alone)
          set(larch_test "${larch_name}.${larch_suite}.${CMAKE_MATCH_1}")
          string(APPEND larch_entries
            "add_test([=[${larch_test}]=] ${larch_launcher} [=[${larch_program}]=] [=[--gtest_filter=${larch_suite}.${CMAKE_MATCH_1}]=])\n"
            "set_tests_properties([=[${larch_test}]=] PROPERTIES TIMEOUT ${larch_timeout})\n")
        endif()
        continue()
      endif()
      if(larch_suite AND NOT larch_alone AND NOT larch_line MATCHES "^ ")
        set(larch_test "${larch_name}.${larch_suite}")
        set(larch_cost ${larch_count})
        list(FIND larch_heavy "${larch_suite}" larch_at)
        if(larch_at GREATER -1)
          set(larch_cost 10000)
        endif()
        string(APPEND larch_entries
          "add_test([=[${larch_test}]=] ${larch_launcher} [=[${larch_program}]=] [=[--gtest_filter=${larch_suite}.*]=])\n"
          "set_tests_properties([=[${larch_test}]=] PROPERTIES TIMEOUT ${larch_timeout} COST ${larch_cost})\n")
        set(larch_suite "")
      endif()
      if(larch_line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
        set(larch_suite "${CMAKE_MATCH_1}")
        set(larch_count 0)
      endif()
    endforeach()
  endif()
  file(WRITE "${larch_suites}" "${larch_entries}")
endif()
include("${larch_suites}")
