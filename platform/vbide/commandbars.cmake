# The environment's command bars, their click events and the add-in interface.
tamsik_library(tamsik_vbide_commandbars
  SOURCES CommandBarControl.cpp CommandBarControls.cpp CommandBarEvents.cpp CommandBar.cpp CommandBars.cpp
          CommandBarsFile.cpp CommandBarMembers.cpp
  DEPS tamsik_com
  PRIVATE_DEPS tamsik_ui tamsik_win tamsik_vb)

tamsik_test(tamsik_vbide_commandbars_test
  SOURCES CommandBars_test.cpp
  DEPS tamsik_vbide_commandbars)
