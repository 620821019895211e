# cmake -DKORVEX4_SOURCE=... -DWORK_DIR=... -DPARENT_SOURCE=... -P check_subproject.cmake
# Configures the parent project, which checks what the project's targets pass on.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${PARENT_SOURCE} -B ${WORK_DIR}
                        -DKORVEX4_SOURCE=${KORVEX4_SOURCE} -DCMAKE_BUILD_TYPE=Debug
                RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "the parent project did not configure")
endif()
