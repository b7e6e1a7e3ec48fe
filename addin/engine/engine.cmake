# The add-in's engine: options and settings, common utilities, code templates, placeholders, the
# progress window and the shared instances, with CPilvex's members in one CPilvex_<concern>.cpp file
# per concern (the source-editing ones are tested from editing.cmake).
tamsik_library(tamsik_engine
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AddInGlobals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPilvex.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPilvex_checkout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPilvex_insert.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPilvex_numbering.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPilvex_prefixes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPilvex_remove.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPilvex_scanning.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPilvex_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Placeholders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TamsikCommon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TemplatePattern.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Templates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clsElasticForms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clsMessages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/colTemplates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmMessage.cpp
  DEPS tamsik_modresize tamsik_scripter tamsik_ui tamsik_win tamsik_vb
  PRIVATE_DEPS tamsik_registrytools tamsik_errorreport tamsik_vbide)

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
  # A program that ends with the progress window still shown (see EndWithWindowShown.cpp).
  tamsik_helper_program(tamsik_engine_end_shown SOURCES ${CMAKE_CURRENT_LIST_DIR}/EndWithWindowShown.cpp
    DEPS tamsik_engine)
  add_dependencies(tamsik_engine_test tamsik_engine_end_shown)
  target_compile_definitions(tamsik_engine_test PRIVATE TAMSIK_ENGINE_EXAMPLES="${PROJECT_SOURCE_DIR}/examples"
    TAMSIK_ENGINE_END_SHOWN="$<TARGET_FILE:tamsik_engine_end_shown>")
endif()
