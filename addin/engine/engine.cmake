# The add-in's engine: options and settings, common utilities, code templates, placeholders, the
# progress window and the shared instances; the source-editing members of CPilvex join it from their
# own CPilvex_*.cpp files.
file(GLOB tamsik_engine_members CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/CPilvex_*.cpp)
list(FILTER tamsik_engine_members EXCLUDE REGEX "_test\\.cpp$")
tamsik_library(tamsik_engine
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AddInGlobals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPilvex.cpp
    ${tamsik_engine_members}
    ${CMAKE_CURRENT_LIST_DIR}/Placeholders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TamsikCommon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Templates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clsElasticForms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clsMessages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/colTemplates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmMessage.cpp
  DEPS tamsik_modresize tamsik_scripter tamsik_registrytools tamsik_errorreport tamsik_vbide tamsik_ui
       tamsik_win tamsik_vb)

tamsik_test(tamsik_engine_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CPilvex_prefixes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPilvex_settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Placeholders_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TamsikCommon_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Templates_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clsElasticForms_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clsMessages_test.cpp
  DEPS tamsik_engine)
if(TARGET tamsik_engine_test)
  target_compile_definitions(tamsik_engine_test PRIVATE TAMSIK_ENGINE_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
endif()
