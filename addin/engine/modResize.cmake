# modResize: proportional re-layout of resizable windows.
tamsik_library(tamsik_modresize
  SOURCES modResize.cpp
  DEPS tamsik_ui
  PRIVATE_DEPS tamsik_errorreport tamsik_vb)

tamsik_test(tamsik_modresize_test
  SOURCES modResize_test.cpp
  DEPS tamsik_modresize)
