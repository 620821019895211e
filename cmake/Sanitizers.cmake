# Sanitizer and fuzzing builds (clang or gcc for sanitizers, clang for the fuzzers).
#   -DKORVEX4_SANITIZE=ON  everything with AddressSanitizer and UndefinedBehaviorSanitizer
#   -DKORVEX4_FUZZ=ON      the libFuzzer harnesses in fuzz/ (implies KORVEX4_SANITIZE)
option(KORVEX4_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KORVEX4_FUZZ "Build the libFuzzer harnesses (clang)" OFF)

if(KORVEX4_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The fuzzers need clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    set(KORVEX4_SANITIZE ON)
endif()

# How much longer a test may take under the sanitizers than its own timeout says.
set(KORVEX4_SANITIZE_TIMEOUT_FACTOR 3 CACHE STRING "Test timeout factor of the sanitizer build")

if(KORVEX4_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(KORVEX4_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
