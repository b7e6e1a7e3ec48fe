# The add-in module AddIn: one AddIn_<concern>.cpp file per group of its procedures (AddIn.h).
file(GLOB tamsik_addin_ide_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/AddIn_*.cpp)
list(FILTER tamsik_addin_ide_sources EXCLUDE REGEX "_test\\.cpp$")
tamsik_library(tamsik_addin_ide
  SOURCES ${tamsik_addin_ide_sources}
  DEPS tamsik_engine tamsik_errorreport tamsik_vbide tamsik_win tamsik_vb)

# The tests run the source-control stand-in in-process, created by its class name as the add-in does.
file(GLOB tamsik_addin_ide_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/AddIn_*_test.cpp)
tamsik_test(tamsik_addin_ide_test
  SOURCES ${tamsik_addin_ide_tests}
  DEPS tamsik_addin_ide tamsik_sourcesafe tamsik_com)
