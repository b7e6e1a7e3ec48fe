# The script hook: the user's VBScript decides per procedure how the engine inserts its template.
tamsik_library(tamsik_scripter
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/clsScripter.cpp
  DEPS tamsik_com
  PRIVATE_DEPS tamsik_errorreport tamsik_vb)

tamsik_test(tamsik_scripter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/clsScripter_test.cpp
  DEPS tamsik_scripter tamsik_script tamsik_ui tamsik_win)
