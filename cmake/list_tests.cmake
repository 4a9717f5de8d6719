# Lists the GoogleTest tests of a test program for ctest, each with the label and time limit of
# cmake/test_labels.cmake (from its source file, which GoogleTest's JSON listing gives). Run after
# each build of the program (CMakeLists.txt adds the step):
#   cmake -DPROGRAM=EXE -DOUT=FILE -DSOURCE_ROOT=DIR -DWORKING_DIRECTORY=DIR
#         [-DLONGSHOT_TIMEOUT_FACTOR=N] -P cmake/list_tests.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/test_labels.cmake)

set(listing ${OUT}.json)
execute_process(COMMAND ${PROGRAM} --gtest_list_tests --gtest_output=json:${listing}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${output}")
endif()
file(READ ${listing} json)

set(script "# Written by cmake/list_tests.cmake from ${PROGRAM}'s tests.\n")
string(JSON suites LENGTH "${json}" testsuites)
math(EXPR last_suite "${suites} - 1")
foreach(s RANGE ${last_suite})
  string(JSON suite GET "${json}" testsuites ${s})
  string(JSON suite_name GET "${suite}" name)
  string(JSON tests LENGTH "${suite}" testsuite)
  math(EXPR last_test "${tests} - 1")
  foreach(t RANGE ${last_test})
    string(JSON test GET "${suite}" testsuite ${t})
    string(JSON test_name GET "${test}" name)
    string(JSON file GET "${test}" file)
    file(RELATIVE_PATH file ${SOURCE_ROOT} ${file})
    set(name "${suite_name}.${test_name}")
    if(name MATCHES "^DISABLED_|\\.DISABLED_")
      continue()
    endif()
    longshot_test_label(${file} ${name} label timeout)
    string(APPEND script "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${name}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES LABELS ${label} TIMEOUT ${timeout} "
      "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==])\n")
  endforeach()
endforeach()
file(WRITE ${OUT} "${script}")
file(REMOVE ${listing})
