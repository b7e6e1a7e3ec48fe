# The standard error report and the divider control, shared by both programs.
tamsik_library(tamsik_errorreport
  SOURCES ErrorReport.cpp
  DEPS tamsik_ui tamsik_vb)

tamsik_test(tamsik_errorreport_test
  SOURCES ErrorReport_test.cpp
  DEPS tamsik_errorreport)
