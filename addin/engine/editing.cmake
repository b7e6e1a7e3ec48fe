# The engine's source editing: procedure scanning, error-handling insertion and removal, line numbering.
# The members are compiled into tamsik_engine (engine.cmake takes every CPilvex_*.cpp; the deferred
# call below makes sure of it whatever the order of the fragments).
set(tamsik_editing_sources
  ${CMAKE_CURRENT_LIST_DIR}/CPilvex_scanning.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPilvex_insert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPilvex_remove.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPilvex_numbering.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TemplatePattern.cpp)
cmake_language(DEFER CALL target_sources tamsik_engine PRIVATE ${tamsik_editing_sources})

tamsik_test(tamsik_editing_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editing_test.cpp
  DEPS tamsik_engine tamsik_script tamsik_vbide tamsik_ui tamsik_win)
if(TARGET tamsik_editing_test)
  target_compile_definitions(tamsik_editing_test PRIVATE
    TAMSIK_EDITING_TESTDATA="${CMAKE_CURRENT_LIST_DIR}/testdata/editing"
    TAMSIK_EDITING_TEMPLATES="${PROJECT_SOURCE_DIR}/examples/templates")
endif()

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/editing_bench.cpp)
tamsik_benchmark(tamsik_editing_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editing_bench.cpp
  DEPS tamsik_engine tamsik_script tamsik_vbide tamsik_ui tamsik_win)
if(TARGET tamsik_editing_bench)
  target_compile_definitions(tamsik_editing_bench PRIVATE
    TAMSIK_EDITING_AWK="${CMAKE_CURRENT_LIST_DIR}/editing_bench.awk")
endif()
endif()
