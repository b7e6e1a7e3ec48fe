# The development environment's object model: VBE, projects, components, designers, windows and
# events, over real VB6 files.
set(_project_dir ${CMAKE_CURRENT_LIST_DIR})
tamsik_library(tamsik_vbide
  SOURCES
    ${_project_dir}/ComponentKind.cpp
    ${_project_dir}/ContentDigest.cpp
    ${_project_dir}/SourceText.cpp
    ${_project_dir}/FileAccess.cpp
    ${_project_dir}/ProjectFile.cpp
    ${_project_dir}/DesignerBlock.cpp
    ${_project_dir}/PropertyCatalog.cpp
    ${_project_dir}/Events.cpp
    ${_project_dir}/FormValues.cpp
    ${_project_dir}/FormScale.cpp
    ${_project_dir}/FrxFile.cpp
    ${_project_dir}/VBForm.cpp
    ${_project_dir}/VBComponent.cpp
    ${_project_dir}/SourceControl.cpp
    ${_project_dir}/VBProject.cpp
    ${_project_dir}/BuiltComponent.cpp
    ${_project_dir}/VBE.cpp
  DEPS tamsik_vbide_commandbars tamsik_com tamsik_vb
  PRIVATE_DEPS tamsik_vbide_code tamsik_ui tamsik_win OpenSSL::Crypto)

tamsik_test(tamsik_vbide_test
  SOURCES
    ${_project_dir}/ProjectFiles_test.cpp
    ${_project_dir}/Designer_test.cpp
    ${_project_dir}/VBProject_test.cpp
    ${_project_dir}/Events_test.cpp
    ${_project_dir}/TestAllocations.cpp
  DEPS tamsik_vbide)
if(TARGET tamsik_vbide_test)
  target_compile_definitions(tamsik_vbide_test PRIVATE TAMSIK_EXAMPLES_DIR="${_project_dir}/../../examples/vb6")
endif()

# Arbitrary bytes through the readers of project files, form files and their binary companions.
tamsik_fuzz(tamsik_projectfile_fuzz
  SOURCES ${_project_dir}/ProjectFile_fuzz.cpp
  DEPS tamsik_vbide)
tamsik_fuzz(tamsik_designer_fuzz
  SOURCES ${_project_dir}/DesignerBlock_fuzz.cpp
  DEPS tamsik_vbide)
tamsik_fuzz(tamsik_frx_fuzz
  SOURCES ${_project_dir}/FrxFile_fuzz.cpp
  DEPS tamsik_vbide)
