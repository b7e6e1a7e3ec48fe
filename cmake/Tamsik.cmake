# Helpers shared by every folder's CMakeLists.txt. Every target of the project is made by one of them,
# so the warnings and the layout rules are set here once.

# The project's warnings, errors everywhere. GCC's optimiser reports some false positives in
# standard-library code (restrict, stringop-overflow, maybe-uninitialized, array-bounds) in an
# optimised build: those stay warnings there.
function(tamsik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Werror
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:Release>>:-Wno-error=restrict -Wno-error=stringop-overflow
      -Wno-error=maybe-uninitialized -Wno-error=array-bounds>)
endfunction()

# tamsik_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#   One library per folder; headers are included as "folder/Header.h" from the top. DEPS are the
#   libraries its headers expose; PRIVATE_DEPS the ones only its sources use.
function(tamsik_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  tamsik_warnings(${target})
endfunction()

# tamsik_module(<target> SOURCES ... [DEPS ...] [OUTPUT_NAME <name>] [SUFFIX <suffix>])
#   A shared library that programs load at run time (a COM server), not linked against.
function(tamsik_module target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME;SUFFIX" "SOURCES;DEPS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  if(ARG_SUFFIX)
    set_target_properties(${target} PROPERTIES SUFFIX ${ARG_SUFFIX})
  endif()
  tamsik_warnings(${target})
endfunction()

# tamsik_helper_program(<target> SOURCES ... [DEPS ...]): a program the tests or benchmarks start,
#   not installed. The other kinds of program below are made by it.
function(tamsik_helper_program target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  tamsik_warnings(${target})
endfunction()

# tamsik_program(<target> SOURCES ... [DEPS ...]): one of the programs, installed into bin/.
function(tamsik_program target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  tamsik_helper_program(${target} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# tamsik_test(<target> SOURCES ... [DEPS ...])
#   A GoogleTest executable registered with CTest, one test per TEST().
function(tamsik_test target)
  if(NOT TAMSIK_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  tamsik_helper_program(${target} SOURCES ${ARG_SOURCES}
    DEPS ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# tamsik_benchmark(<target> SOURCES ... [DEPS ...]): Google Benchmark program, not a test.
function(tamsik_benchmark target)
  if(NOT TAMSIK_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  tamsik_helper_program(${target} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} benchmark::benchmark)
endfunction()

# tamsik_fuzz(<target> SOURCES ... [DEPS ...]): a libFuzzer entry (the fuzz preset, clang only).
#   scripts/fuzz.sh runs every one of them (the executables named *_fuzz).
function(tamsik_fuzz target)
  if(NOT TAMSIK_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  tamsik_helper_program(${target} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endfunction()
