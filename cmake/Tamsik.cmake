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

# Thread-local variables live in the static TLS block, also in a library or module loaded at run
# time (glibc keeps room for a few; ours hold a few dozen bytes). The other model, blocks the loader
# allocates when a thread first touches them, trips GCC 12's leak checker: it takes a block that
# starts 16 bytes into a page for one with a header in front and scans from a wrong address, so a
# program that loaded such a library could end with "Tracer caught signal 11" instead of its exit code.
function(tamsik_static_tls target)
  target_compile_options(${target} PRIVATE -ftls-model=initial-exec)
endfunction()

# tamsik_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#   One library per folder; headers are included as "folder/Header.h" from the top. DEPS are the
#   libraries its headers expose; PRIVATE_DEPS the ones only its sources use.
#   The platform's libraries (platform/**) are shared libraries, the others static archives. The
#   platform holds what a process has one of (the registry connection, the window and form tables,
#   the timers, the class factories, App, the scripted user): a program and the modules it loads
#   (add-ins, COM servers, control libraries) then use one copy of it by construction, without the
#   program exporting its symbols. The add-in's, the splitter's and the build manager's own code
#   stays inside the program or module that links it, so a module's file holds every class of its
#   own: "a form belongs to the file that holds its class", which tells a module's forms from its
#   host's before the module is unloaded, keeps holding. (No <target>_EXPORTS define: a shared
#   library's sources compile as they would for a static one.)
function(tamsik_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(platform "${PROJECT_SOURCE_DIR}/platform")
  cmake_path(IS_PREFIX platform "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE in_platform)
  if(in_platform)
    add_library(${target} SHARED ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
    install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  else()
    add_library(${target} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  # Those who link the library link its private libraries too, as with a static library: only the
  # headers stay private.
  foreach(dep IN LISTS ARG_PRIVATE_DEPS)
    target_link_libraries(${target} INTERFACE $<LINK_ONLY:${dep}>)
  endforeach()
  tamsik_warnings(${target})
  tamsik_static_tls(${target})
endfunction()

# tamsik_module(<target> SOURCES ... [DEPS ...] [OUTPUT_NAME <name>] [SUFFIX <suffix>])
#   A shared library that programs load at run time (a COM server), not linked against. It uses the
#   platform's libraries the program has loaded (see tamsik_library) and holds its own copy of the
#   others.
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
  tamsik_static_tls(${target})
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

# Every test runs away from the user's files. A test program makes a machine folder of its own for
# its process (platform/win/TestProcessMachine.cpp); CTest gives every test a HOME under the build
# tree, without the XDG folders or a machine folder of the caller's, and fails the run when anything
# appears in that HOME (the fixture below: "tests.home_prepared" before the tests that require it,
# "tests.home_unchanged" after them).
set(TAMSIK_TEST_HOME "${CMAKE_BINARY_DIR}/test-home")
set(TAMSIK_TEST_ENVIRONMENT
  "HOME=${TAMSIK_TEST_HOME}"
  "ASAN_OPTIONS=detect_leaks=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
set(TAMSIK_TEST_ENVIRONMENT_MODIFICATION
  "TAMSIK_MACHINE=unset:" "XDG_DATA_HOME=unset:" "XDG_CONFIG_HOME=unset:" "XDG_CACHE_HOME=unset:"
  "XDG_STATE_HOME=unset:")

# tamsik_test_support(): the fixture above and the machine folder of the test programs' processes.
#   Called once, from the top, before the folders.
function(tamsik_test_support)
  add_library(tamsik_test_process_machine OBJECT ${PROJECT_SOURCE_DIR}/platform/win/TestProcessMachine.cpp)
  target_include_directories(tamsik_test_process_machine PRIVATE ${PROJECT_SOURCE_DIR})
  tamsik_warnings(tamsik_test_process_machine)
  foreach(step IN ITEMS prepared unchanged)
    add_test(NAME tests.home_${step}
      COMMAND ${CMAKE_COMMAND} -D HOME_DIR=${TAMSIK_TEST_HOME} -D STEP=${step}
        -P ${PROJECT_SOURCE_DIR}/cmake/TestHome.cmake)
  endforeach()
  set_tests_properties(tests.home_prepared PROPERTIES FIXTURES_SETUP tamsik.home)
  set_tests_properties(tests.home_unchanged PROPERTIES FIXTURES_CLEANUP tamsik.home)
endfunction()

# tamsik_test_environment(<test>...): the tests' environment and their check of HOME (above), for
#   tests of the current folder registered with add_test.
function(tamsik_test_environment)
  set_tests_properties(${ARGN} PROPERTIES
    ENVIRONMENT "${TAMSIK_TEST_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${TAMSIK_TEST_ENVIRONMENT_MODIFICATION}"
    FIXTURES_REQUIRED tamsik.home)
endfunction()

# tamsik_test(<target> SOURCES ... [DEPS ...])
#   A GoogleTest executable registered with CTest, one test per TEST(), in the tests' environment.
#   The tests are found when CTest runs; a file CTest reads after them sets their environment
#   (gtest_discover_tests' own PROPERTIES would split a list value such as the environment's).
function(tamsik_test target)
  if(NOT TAMSIK_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  tamsik_helper_program(${target} SOURCES ${ARG_SOURCES}
    DEPS ${ARG_DEPS} tamsik_test_process_machine GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_LIST ${target}_TESTS)
  set(environment "${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake")
  file(CONFIGURE OUTPUT "${environment}" @ONLY CONTENT [=[
if(@target@_TESTS)
  set_tests_properties(${@target@_TESTS} PROPERTIES
    ENVIRONMENT [==[@TAMSIK_TEST_ENVIRONMENT@]==]
    ENVIRONMENT_MODIFICATION [==[@TAMSIK_TEST_ENVIRONMENT_MODIFICATION@]==]
    FIXTURES_REQUIRED tamsik.home)
endif()
]=])
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${environment}")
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
