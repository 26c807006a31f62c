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
  gtest_discover_tests(${label}_tests
    PROPERTIES LABELS ${label}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60)
  mw_whole_run(${label}_tests ${label})
endfunction()

# mw_whole_run(PROGRAM LABEL): CTest runs each test on its own, which hides
# state that one test leaves behind for the next; this runs the whole program
# once more, in a random order (the seed is in its output). It has the label
# "whole" as well. It runs beside the single tests: each test takes its own
# ports and temporary folders.
function(mw_whole_run program label)
  add_test(NAME ${program}.whole_shuffled COMMAND ${program} --gtest_shuffle
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${program}.whole_shuffled PROPERTIES LABELS "${label};whole")
endfunction()
