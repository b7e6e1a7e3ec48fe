# The engine's source editing: procedure scanning, error-handling insertion and removal, line numbering
# (CPilvex_scanning, _insert, _remove and _numbering.cpp, compiled into tamsik_engine).

tamsik_test(tamsik_editing_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editing_test.cpp
  DEPS tamsik_engine tamsik_script tamsik_vbide tamsik_ui tamsik_win)
if(TARGET tamsik_editing_test)
  target_compile_definitions(tamsik_editing_test PRIVATE
    TAMSIK_EDITING_TESTDATA="${CMAKE_CURRENT_LIST_DIR}/testdata/editing"
    TAMSIK_EDITING_TEMPLATES="${PROJECT_SOURCE_DIR}/examples/templates")
endif()

tamsik_benchmark(tamsik_editing_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editing_bench.cpp
  DEPS tamsik_engine tamsik_script tamsik_vbide tamsik_ui tamsik_win)
if(TARGET tamsik_editing_bench)
  target_compile_definitions(tamsik_editing_bench PRIVATE
    TAMSIK_EDITING_AWK="${CMAKE_CURRENT_LIST_DIR}/editing_bench.awk")
endif()

# The whole-project command end to end (open, insert, save) beside the same awk pass.
tamsik_benchmark(tamsik_project_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/project_bench.cpp
  DEPS tamsik_engine tamsik_script tamsik_vbide tamsik_ui tamsik_win)
if(TARGET tamsik_project_bench)
  target_compile_definitions(tamsik_project_bench PRIVATE
    TAMSIK_EDITING_AWK="${CMAKE_CURRENT_LIST_DIR}/editing_bench.awk")
endif()
