# RegistryTools: the programs' registry module.
tamsik_library(tamsik_registrytools
  SOURCES RegistryTools.cpp
  DEPS tamsik_win
  PRIVATE_DEPS tamsik_errorreport tamsik_vb fmt::fmt)

tamsik_test(tamsik_registrytools_test
  SOURCES RegistryTools_test.cpp
  DEPS tamsik_registrytools)
