# cmake -DKORVEX4_SOURCE=... -DWORK_DIR=... -DPARENT_SOURCE=... -P check_subproject.cmake
# Configures the parent project and compiles its one source file, nothing else.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${PARENT_SOURCE} -B ${WORK_DIR} -G Ninja
                        -DKORVEX4_SOURCE=${KORVEX4_SOURCE} -DCMAKE_BUILD_TYPE=Debug
                RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "the parent project did not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} --target CMakeFiles/consumer.dir/consumer.cpp.o
                RESULT_VARIABLE built)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "a parent source including the public headers does not compile")
endif()
