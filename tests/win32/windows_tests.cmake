# The tests the Windows build runs under Wine: the unit and integration tests that need nothing
# only POSIX has. Signals, FIFOs, file-size limits, other users and the Python references stay
# with the Linux build; so do the tests of what the Windows build leaves out.
#
# Tests of the shared files that set up what Windows has not: FIFOs, a file-size limit, an
# address-space limit, an open-file limit, symbolic links made without privilege (the stand-in
# CD-ROM drive of the Vistamap tests is one), the mount table, and `nm` on a shared object (the
# DLL's exports are checked with objdump instead, below).
set(posix_only_tests
  ModuleExports.OnlyTheDescriptor
  Gtopo30Run.TileThatIsAPipeIsToldAndPassedOverWithoutWaiting
  GsiFile.PipeIsPassedOverSilentlyWithoutWaiting
  GsiFile.PipeIsPassedOverWithAWarningWithoutWaiting
  # A link to /dev/full, and names with a tab, which Windows' file names cannot hold.
  HostMeshSave.AFailedWriteSaysWhyInEveryFormat
  HostMeshSave.EveryObjInAFolderHasALibraryOfItsOwn
  Gtopo30BuildErrors.ATileThatCannotBeOpenedEndsTheBuildWithoutWaiting
  SaveFile.AFailedWriteSaysWhyAndKeepsTheEarlierFile
  MeshFiles.AFailureOnTheMaterialLibraryKeepsTheOldPair
  HostMeshSave.AFailedSaveLeavesTheEarlierFileWhole
  HostMeshSave.ALinkIsSavedThrough
  MainWindow.AFailedSaveKeepsTheFileThatWasThere
  FindFile.ATreeDeeperThanTheOpenFileLimitIsWalked
  MainWindow.TheSaveFollowsALinkKeepsThePermissionsAndTakesALongName
  Gtopo30Build.TheFirstOfTwoSameNamedTilesInTheWalkIsUsed
  FindFile.SymbolicLinkCyclesEnd
  GsiBuild.*
  GsiDiscs.*
  DriveInfo.*
  MeshBatch.CappedGridBeyondMemoryFailsBeforeAnythingIsAllocated
  VistamapBatch.GsiDiscsAreAnsweredInTurn
  # Saves over a file the test itself still holds open, which Windows does not let replace.
  MeshBatch.ImportSavedAsAPrintableStl
  # Python references (pyproj) judge these; there is no Python for Windows here.
  LocalPoints.GroundDistancesEqualTheGeodesicsOfTheEllipsoid
  LocalPoints.PositionsArePROJsForTheProjectionNamed
  # The Windows build saves no .3mf: it says so before it looks at the folder.
  HostMeshSave.RefusesUnknownFormatsAndMissingFolders)
list(JOIN posix_only_tests ":" posix_only_filter)

# win_test_folder(NAME LABEL FOLDER [EXCLUDE file.cpp ...] LIBS lib ...): every .cpp of
# tests/FOLDER but the excluded ones becomes one GoogleTest program, run through Wine.
function(win_test_folder name label folder)
  cmake_parse_arguments(arg "" "" "EXCLUDE;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  foreach(skip ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/tests/${folder}/${skip})
  endforeach()
  add_executable(${name} ${sources} ${win_program_sources})
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock ${arg_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/win32/support)
  target_compile_options(${name} PRIVATE
    "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/win32/support/posix_test_calls.h")
  # Paths the tests are given are the build machine's: Wine's Z: drive shows its whole tree.
  target_compile_definitions(${name} PRIVATE TEST_BIN_DIR="Z:${CMAKE_BINARY_DIR}/bin"
                                             TEST_SOURCE_DIR="Z:${CMAKE_SOURCE_DIR}")
  # Listed when the tests run, not when they are built: listing needs Wine, and each listing
  # would pay a Wine start of its own.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-${posix_only_filter}"
                       PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 120)
endfunction()

# The test helpers, with Windows versions of those written on POSIX calls.
set(win_support ${CMAKE_SOURCE_DIR}/tests/win32/support)
add_library(test_support STATIC ${win_support}/temp_dir.cpp ${CMAKE_SOURCE_DIR}/tests/support/files.cpp
  ${win_support}/process.cpp ${win_support}/limits.cpp ${win_support}/unprivileged.cpp)
target_include_directories(test_support PUBLIC ${win_support})
target_link_libraries(test_support PUBLIC GTest::gtest platform)
add_library(test_host STATIC ${CMAKE_SOURCE_DIR}/tests/support/test_host.cpp)
target_link_libraries(test_host PUBLIC modeler_host)
target_include_directories(test_host PUBLIC ${CMAKE_SOURCE_DIR}/tests/support ${win_support})
target_link_libraries(test_host PUBLIC GTest::gtest)

# The GDAL preview's sidecar is checked against zlib's CRC, which mingw-w64 lacks; no GDAL preview here.
win_test_folder(test_formats unit formats EXCLUDE preview_raster_test.cpp LIBS formats)
win_test_folder(test_core unit orogena/core LIBS orogena_lib test_support test_host)
win_test_folder(sources_tests unit orogena/sources EXCLUDE data_search_test.cpp LIBS orogena_lib sample_writers test_support)
win_test_folder(orogena_mesh_tests unit orogena/mesh EXCLUDE texture_test.cpp LIBS orogena_lib host_mesh test_support
                test_host)
win_test_folder(panel_tests unit orogena/panel LIBS orogena_lib test_host)
win_test_folder(tools_tests unit tools LIBS sample_writers test_support)
win_test_folder(vistamap_test unit vistamap LIBS vistamap_lib sample_writers test_support)
win_test_folder(platform_win32_tests integration win32 LIBS platform sample_writers test_support)
add_dependencies(platform_win32_tests modeler orogena)

# Checks of the built files, run on the build machine.
add_test(NAME Windows.ModuleExportsOnlyTheDescriptor
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/win32/check_exports.sh $<TARGET_FILE:orogena>)
set_tests_properties(Windows.ModuleExportsOnlyTheDescriptor PROPERTIES LABELS integration)
# Linux and Windows give the same meshes (./test.sh passes the Linux build's bin folder).
if(OROGENA_LINUX_BIN)
  add_test(NAME Windows.ImportsMatchTheLinuxBuild
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/win32/compare_imports.sh ${OROGENA_LINUX_BIN}
                   ${CMAKE_BINARY_DIR}/bin ${WINE64})
  set_tests_properties(Windows.ImportsMatchTheLinuxBuild PROPERTIES LABELS integration)
  add_test(NAME Windows.GsiDiscsInCdromDrivesMatchTheLinuxPreview
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/win32/gsi_discs.sh ${OROGENA_LINUX_BIN}
                   ${CMAKE_BINARY_DIR}/bin ${WINE64})
  set_tests_properties(Windows.GsiDiscsInCdromDrivesMatchTheLinuxPreview PROPERTIES
                       LABELS integration)
  # vistamap.exe in real windows on the run's X display, driven with real X input events.
  if(TARGET vistamap)
    add_test(NAME Windows.VistamapWindowsBuildAGtopo30PreviewByRealClicks
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/win32/vistamap_gui.sh ${OROGENA_LINUX_BIN}
                     ${CMAKE_BINARY_DIR}/bin ${WINE64})
    # Alone: the Wine programs of other tests would share its display and its Wine server
    # while it waits for its windows.
    set_tests_properties(Windows.VistamapWindowsBuildAGtopo30PreviewByRealClicks PROPERTIES
                         LABELS gui RESOURCE_LOCK x_display RUN_SERIAL TRUE)
  endif()
endif()

# The host's integration tests: its services, and `modeler.exe import` end to end.
win_test_folder(modeler_services_tests integration modeler/services LIBS modeler_host)
# (import_command_test.cpp sends signals to a child it forks; the Linux and Windows imports are
# compared end to end below instead; raster_import_test.cpp is of the GDAL RASTER type, which the
# Windows build leaves out.)
win_test_folder(import_tests integration modeler/import EXCLUDE import_command_test.cpp
                raster_import_test.cpp
                LIBS import_command sample_writers test_support)
add_dependencies(import_tests modeler orogena)

# The host's mesh writers, their files read back with tinyobjloader and tinygltf.
add_library(win_tinyobj STATIC ${win_support}/tinyobj_impl.cpp)
target_compile_definitions(win_tinyobj PUBLIC TINYOBJLOADER_USE_DOUBLE)
target_include_directories(win_tinyobj SYSTEM PUBLIC ${win_host_include})
# The print files are read back with lib3mf, which the Windows build lacks (it saves no .3mf).
win_test_folder(mesh_tests unit modeler/mesh EXCLUDE print_files_test.cpp LIBS orogena_lib host_mesh test_support win_tinyobj)
target_include_directories(mesh_tests PRIVATE ${win_host_include}/stb)

# The batch host against a small test module and against Orogena. The modules keep the names
# the tests give them: LoadLibraryW takes a DLL by any extension.
win_test_folder(modeler_batch_tests integration modeler/batch LIBS modeler_host test_support)
function(win_test_module name)
  add_library(${name} MODULE ${CMAKE_SOURCE_DIR}/tests/modeler/batch/module/test_module.cpp)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
  target_link_libraries(${name} PRIVATE platform)
  target_compile_definitions(${name} PRIVATE ${ARGN})
  add_dependencies(modeler_batch_tests ${name})
endfunction()
win_test_module(test_module)
win_test_module(test_module_badsync TEST_MODULE_SYNC=0x12345678u)
win_test_module(test_module_noserver TEST_MODULE_NO_SERVER=1)
add_dependencies(modeler_batch_tests modeler orogena)

# Every program's command line, the panels through the batch host, the saved meshes of whole
# imports, and Vistamap's batch driver.
win_test_folder(cli_tests integration platform/command_line LIBS test_support)
add_dependencies(cli_tests modeler orogena vistamap-batch)
win_test_folder(panel_batch_tests integration orogena/panel/batch LIBS test_support)
add_dependencies(panel_batch_tests modeler orogena)
win_test_folder(mesh_batch_tests integration modeler/mesh/batch LIBS sample_writers test_support
                win_tinyobj host_mesh)
target_include_directories(mesh_batch_tests PRIVATE ${win_host_include}/stb)
add_dependencies(mesh_batch_tests modeler orogena)
win_test_folder(vistamap_batch_test integration vistamap/batch LIBS vistamap_lib sample_writers
                test_support)
add_dependencies(vistamap_batch_test vistamap-batch)
