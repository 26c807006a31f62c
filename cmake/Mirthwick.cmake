# mw_subsystem(NAME DEPS... [PRIVATE DEPS...]): a static library from the
# .cpp files of this folder, and, when tests are on, one GoogleTest program
# from tests/*.cpp, registered with CTest under the label NAME. DEPS are the
# libraries that its sources include; those after PRIVATE stay its own
# (their headers are not offered to the folders that use it).
function(mw_subsystem name)
  cmake_parse_arguments(PARSE_ARGV 1 _mw "" "" "PRIVATE")
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  list(FILTER _src EXCLUDE REGEX "/tests/")
  if(NOT _src)
    set(_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${_mw_UNPARSED_ARGUMENTS} PRIVATE ${_mw_PRIVATE})
  mw_tests(${name} ${name})
endfunction()

# mw_tests(LABEL LIBS...): the GoogleTest program LABEL_tests from tests/*.cpp.
# A folder links the forge writers that its tests make their fixtures with
# to LABEL_tests itself.
function(mw_tests label)
  if(NOT MW_TESTS)
    return()
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT _tests)
    return()
  endif()
  add_executable(${label}_tests ${_tests})
  target_link_libraries(${label}_tests PRIVATE ${ARGN} mw_testing GTest::gtest GTest::gmock GTest::gtest_main)
  mw_discover_tests(${label}_tests LABELS ${label} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  mw_whole_run(${label}_tests ${label})
endfunction()

# mw_whole_run(PROGRAM LABEL): CTest runs each test on its own, which hides
# state that one test leaves behind for the next; this runs the whole program
# once more, in a random order (the seed is in its output). It has the label
# "whole" as well. It runs beside the single tests: each test takes its own
# ports and temporary folders.
function(mw_whole_run program label)
  mw_add_test(NAME ${program}.whole_shuffled COMMAND ${program} --gtest_shuffle
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR} LABELS ${label} whole TIMEOUT ${MW_LONG_TEST_TIMEOUT})
endfunction()

# Every test has a time limit, so that one that hangs fails under its own
# name instead of holding the run until an outer limit ends it. The limits
# are generous: a sanitizer build on a busy machine runs many times slower
# than a release build on an idle one. Tests are registered only through the
# two functions below (tests/layering checks it), which set the limit.
set(MW_TEST_TIMEOUT 900 CACHE STRING "Seconds one test may run before CTest ends it")
set(MW_LONG_TEST_TIMEOUT 2400 CACHE STRING "Seconds an end-to-end test or a whole test program may run")

# mw_discover_tests(PROGRAM LABELS L... [WORKING_DIRECTORY DIR] [TIMEOUT S]):
# each GoogleTest test of PROGRAM as a CTest test.
function(mw_discover_tests program)
  cmake_parse_arguments(PARSE_ARGV 1 _mw "" "WORKING_DIRECTORY;TIMEOUT" "LABELS")
  if(NOT _mw_TIMEOUT)
    set(_mw_TIMEOUT ${MW_TEST_TIMEOUT})
  endif()
  set(_dir)
  if(_mw_WORKING_DIRECTORY)
    set(_dir WORKING_DIRECTORY ${_mw_WORKING_DIRECTORY})
  endif()
  gtest_discover_tests(${program} ${_dir} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${_mw_LABELS}" TIMEOUT ${_mw_TIMEOUT})
endfunction()

# mw_add_test(NAME N COMMAND C... [WORKING_DIRECTORY DIR] [LABELS L...]
# [TIMEOUT S]): one CTest test.
function(mw_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 _mw "" "NAME;WORKING_DIRECTORY;TIMEOUT" "COMMAND;LABELS")
  if(NOT _mw_TIMEOUT)
    set(_mw_TIMEOUT ${MW_TEST_TIMEOUT})
  endif()
  set(_dir)
  if(_mw_WORKING_DIRECTORY)
    set(_dir WORKING_DIRECTORY ${_mw_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${_mw_NAME} COMMAND ${_mw_COMMAND} ${_dir})
  set_tests_properties(${_mw_NAME} PROPERTIES TIMEOUT ${_mw_TIMEOUT})
  if(_mw_LABELS)
    set_tests_properties(${_mw_NAME} PROPERTIES LABELS "${_mw_LABELS}")
  endif()
endfunction()
