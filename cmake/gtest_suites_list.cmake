# gtest_suites_list.cmake -- run by add_gtest_suites after a build (cmake -P):
# writes OUT, adding one test per suite that EXE lists.
execute_process(COMMAND ${EXE} --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE result
                TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed: ${result}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line ${lines})
  # Suite lines start in the first column and end with a dot (a comment
  # may follow for typed and parameterised suites).
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite ${CMAKE_MATCH_1})
    string(APPEND content "add_test([=[${LABEL}.${suite}]=] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n")
    string(APPEND content "set_tests_properties([=[${LABEL}.${suite}]=] PROPERTIES LABELS ${LABEL} "
                          "WORKING_DIRECTORY [==[${WORKDIR}]==])\n")
  endif()
endforeach()
file(WRITE ${OUT} "${content}")
