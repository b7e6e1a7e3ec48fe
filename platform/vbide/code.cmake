# The code model of the development environment: code modules, code panes, members, and the
# structure check that compiling runs.
set(_code_dir ${CMAKE_CURRENT_LIST_DIR})
tamsik_library(tamsik_vbide_code
  SOURCES
    ${_code_dir}/CodeLexer.cpp
    ${_code_dir}/CodeModule.cpp
    ${_code_dir}/LineStore.cpp
    ${_code_dir}/TextSearch.cpp
    ${_code_dir}/CodePane.cpp
    ${_code_dir}/Members.cpp
    ${_code_dir}/StructureCheck.cpp
  PRIVATE_DEPS tamsik_vb)

tamsik_test(tamsik_vbide_code_test
  SOURCES
    ${_code_dir}/CodeLexer_test.cpp
    ${_code_dir}/CodeModule_test.cpp
    ${_code_dir}/StructureCheck_test.cpp
    ${_code_dir}/TestAllocations.cpp
  DEPS tamsik_vbide_code)
tamsik_benchmark(tamsik_codemodule_bench
  SOURCES ${_code_dir}/CodeModule_bench.cpp
  DEPS tamsik_vbide_code)
