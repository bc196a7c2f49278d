# gtest_suites.cmake -- one CTest test per GoogleTest suite.
#
# add_gtest_suites(TARGET LABEL WORKDIR): after each build of TARGET, its
# suites are listed and each becomes the CTest test LABEL.SUITE, which runs
# the suite's tests in one process. Starting the program (it links the whole
# intro and SDL) costs more than most unit tests, so a process per test would
# spend the fast tier's time on start-ups.
function(add_gtest_suites target label workdir)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  if(NOT EXISTS ${include_file})
    file(WRITE ${include_file} "# written after ${target} is built\n")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D OUT=${include_file} -D LABEL=${label}
            -D WORKDIR=${workdir} -P ${PROJECT_SOURCE_DIR}/cmake/gtest_suites_list.cmake
    VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
