# The add-in's IDE integration: the add-in module AddIn (one AddIn_<concern>.cpp file per group of its
# procedures, AddIn.h; the groups the dialogs share are in addin/module), the connection object
# Connect (Connect.h) and the splash window.
tamsik_library(tamsik_addin_ide
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AddIn_autosave.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AddIn_startup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Connect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Connect_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Connect_controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Connect_events.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Connect_menus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Connect_toolbar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Connect_windows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmSplash.cpp
  DEPS tamsik_addin_module tamsik_vbide tamsik_vbide_commandbars tamsik_com tamsik_ui
  PRIVATE_DEPS tamsik_addin_options tamsik_addin_tools tamsik_engine tamsik_errorreport tamsik_registrytools
               tamsik_script tamsik_sourcesafe tamsik_win tamsik_vb)

# The tests run the source-control stand-in in-process, created by its class name as the add-in does.
tamsik_test(tamsik_addin_ide_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AddIn_autosave_test.cpp ${CMAKE_CURRENT_LIST_DIR}/Connect_test.cpp
  DEPS tamsik_addin_ide tamsik_sourcesafe tamsik_com)
if(TARGET tamsik_addin_ide_test)
  target_compile_definitions(tamsik_addin_ide_test PRIVATE TAMSIK_ADDIN_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
endif()
