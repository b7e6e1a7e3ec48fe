# The standard error report and the divider control, shared by both programs.
tamsik_library(tamsik_errorreport
  SOURCES ErrorReport.cpp
  DEPS tamsik_vb
  PRIVATE_DEPS tamsik_ui)

tamsik_test(tamsik_errorreport_test
  SOURCES ErrorReport_test.cpp
  DEPS tamsik_errorreport)

tamsik_library(tamsik_divider
  SOURCES Divider.cpp
  DEPS tamsik_ui
  PRIVATE_DEPS tamsik_errorreport tamsik_vb)

tamsik_test(tamsik_divider_test
  SOURCES Divider_test.cpp
  DEPS tamsik_divider)
