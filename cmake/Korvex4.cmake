# Shared build rules of the project.

add_library(korvex4_warnings INTERFACE)
if(MSVC)
    target_compile_options(korvex4_warnings INTERFACE /W4)
else()
    target_compile_options(korvex4_warnings INTERFACE -Wall -Wextra)
endif()

# korvex4_module(<name> [DIR <dir>] [DEPS <targets>...])
# One static library per source folder: every .cpp/.h directly in DIR. Tests of one
# subsystem link only what it needs, and the program links them all through korvex4_core.
function(korvex4_module name)
    cmake_parse_arguments(M "" "DIR" "DEPS" ${ARGN})
    if(NOT M_DIR)
        set(M_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    file(GLOB _srcs CONFIGURE_DEPENDS ${M_DIR}/*.cpp ${M_DIR}/*.h)
    list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
    set(_target korvex4_${name})
    list(FILTER _srcs INCLUDE REGEX "\\.cpp$")
    if(_srcs)
        file(GLOB _hdrs CONFIGURE_DEPENDS ${M_DIR}/*.h)
        add_library(${_target} STATIC ${_srcs} ${_hdrs})
        target_include_directories(${_target} PUBLIC ${KORVEX4_ROOT} ${KORVEX4_BINARY_ROOT})
        target_link_libraries(${_target} PUBLIC ${M_DEPS} PRIVATE korvex4_warnings)
        # Public headers need C++20: a parent project that links a module gets it too.
        target_compile_features(${_target} PUBLIC cxx_std_20)
        set_property(GLOBAL APPEND PROPERTY KORVEX4_MODULES ${_target})
    else()
        add_library(${_target} INTERFACE)
        target_include_directories(${_target} INTERFACE ${KORVEX4_ROOT} ${KORVEX4_BINARY_ROOT})
        target_link_libraries(${_target} INTERFACE ${M_DEPS})
        target_compile_features(${_target} INTERFACE cxx_std_20)
    endif()
endfunction()

# korvex4_add_test(<name> SOURCES <files>... [LIBS <targets>...] [TIMEOUT <s>] [LABELS <l>...]
#                  [CASES <function>...])
# A QtTest executable registered with CTest. Every test runs headless with a HOME of
# its own, so nothing touches the user's Documents folder. With CASES every named test
# function is an entry of its own (<name>_<function>), so that ctest runs long waits side by
# side; the functions left out are not run.
function(korvex4_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;CASES" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS} korvex4_warnings)
    target_include_directories(${name} PRIVATE ${KORVEX4_ROOT} ${KORVEX4_ROOT}/tests)
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    # Sanitized code runs several times slower: the same test gets a longer bound.
    if(KORVEX4_SANITIZE)
        math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${KORVEX4_SANITIZE_TIMEOUT_FACTOR}")
    endif()
    set(_entries ${name})
    if(T_CASES)
        set(_entries "")
        foreach(_case ${T_CASES})
            list(APPEND _entries ${name}_${_case})
        endforeach()
    endif()
    foreach(_entry ${_entries})
        if(T_CASES)
            string(REPLACE "${name}_" "" _case ${_entry})
            add_test(NAME ${_entry} COMMAND ${name} ${_case})
        else()
            add_test(NAME ${_entry} COMMAND ${name})
        endif()
        set(_home ${CMAKE_CURRENT_BINARY_DIR}/home/${_entry})
        set_tests_properties(${_entry} PROPERTIES
            TIMEOUT ${T_TIMEOUT}
            LABELS "${T_LABELS}"
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${_home};XDG_RUNTIME_DIR=${_home}/run;XDG_CONFIG_HOME=${_home}/.config;KORVEX4_TEST_HOME=${_home}")
        file(MAKE_DIRECTORY ${_home}/run ${_home}/Documents)
        file(CHMOD ${_home}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    endforeach()
endfunction()
