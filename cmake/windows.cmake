# The Windows build, cross-compiled with mingw-w64 (cmake/mingw-w64.cmake) and tested under Wine:
#   orogena.dll        the module, exporting _mod_descrip only
#   platform.dll       the platform layer the host and the module share (one key-state answerer)
#   modeler.exe        the batch host and `modeler import` with its OBJ, glTF and STL writers
#   vistamap.exe       Vistamap with native Win32 windows
#   vistamap-batch.exe Vistamap's batch driver
# Debian's mingw-w64 has no GDAL, PROJ, lib3mf, FLTK or libcdio, so the windowed host, ISO
# images and whatever needs those libraries stay out of it. The C and C++ runtimes (and
# winpthreads) are linked in, so nothing but our own DLLs need lie beside the programs.

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
include_directories(${CMAKE_SOURCE_DIR})
# binmode.o: files open in binary mode, as every file of the project is binary or LF text.
add_link_options(-static -static-libgcc -static-libstdc++ /usr/x86_64-w64-mingw32/lib/binmode.o)
# 64-bit file offsets in the C runtime, as glibc gives them on 64-bit Linux.
add_compile_definitions(_FILE_OFFSET_BITS=64 __USE_MINGW_ANSI_STDIO=1 UNICODE _UNICODE)

# The header-only libraries come from the build machine's Debian packages; only their own
# folders are put on the include path (never /usr/include itself, whose C library is glibc's).
set(win_host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${win_host_include})
foreach(entry CLI nlohmann tiny_gltf.h stb tiny_obj_loader.h)
  if(NOT EXISTS ${win_host_include}/${entry})
    file(CREATE_LINK /usr/include/${entry} ${win_host_include}/${entry} SYMBOLIC)
  endif()
endforeach()
add_library(win_cli11 INTERFACE)
target_include_directories(win_cli11 SYSTEM INTERFACE ${win_host_include})
add_library(CLI11::CLI11 ALIAS win_cli11)
add_library(win_json INTERFACE)
target_include_directories(win_json SYSTEM INTERFACE ${win_host_include})
add_library(nlohmann_json::nlohmann_json ALIAS win_json)

# Every program reads and writes paths in UTF-8: its manifest makes UTF-8 the process's
# code page, so the C runtime's narrow calls take UTF-8 too; the platform layer converts to
# UTF-16 itself at each call it makes.
# Each program also carries binary_stdio.c: its standard streams write LF as on Linux.
set(win_program_sources ${CMAKE_SOURCE_DIR}/platform/win32/utf8_manifest.rc
                    ${CMAKE_SOURCE_DIR}/platform/win32/binary_stdio.c)

# Tests run under Wine (CMAKE_CROSSCOMPILING_EMULATOR); one prefix for the whole run.
enable_testing()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# (googletest's own CMake names its targets GTest::gtest, GTest::gtest_main, GTest::gmock.)
include(GoogleTest)

# ---- platform ------------------------------------------------------------------------------
set(win_platform ${CMAKE_SOURCE_DIR}/platform/win32)
add_library(platform_core SHARED ${win_platform}/utf16.cpp ${win_platform}/posix_io.cpp
  ${win_platform}/dir_list.cpp ${win_platform}/file_open.cpp ${win_platform}/replace_file.cpp
  ${win_platform}/key_state.cpp ${win_platform}/memory_info.cpp ${win_platform}/file_id.cpp
  ${win_platform}/executable_path.cpp)
set_target_properties(platform_core PROPERTIES OUTPUT_NAME platform PREFIX "")
target_include_directories(platform_core PUBLIC ${win_platform}/include)
# Our functions only: nothing of the static runtimes linked into it is exported.
target_link_options(platform_core PRIVATE
  "-Wl,--exclude-libs,libpthread.a:libwinpthread.a:libgcc.a:libgcc_eh.a:libstdc++.a:libmingwex.a:libmingw32.a:libmoldname.a")
# The C code of the readers calls pread and friends: declared for every consumer.
target_compile_options(platform_core PUBLIC
  "SHELL:-include ${CMAKE_SOURCE_DIR}/platform/win32/posix_io.h")
add_library(platform_drive STATIC ${win_platform}/drive_info.cpp
            ${CMAKE_SOURCE_DIR}/platform/drive_dispatch.cpp)
target_link_libraries(platform_drive PUBLIC platform_core)
add_library(platform INTERFACE)
target_link_libraries(platform INTERFACE platform_core platform_drive)
add_library(platform_cli STATIC ${CMAKE_SOURCE_DIR}/platform/command_line.cpp)
target_link_libraries(platform_cli PUBLIC CLI11::CLI11 platform)
target_compile_definitions(platform_cli PRIVATE PROJECT_VERSION="${PROJECT_VERSION}"
                                                OROGENA_WINDOWS_BUILD=1)

add_subdirectory(formats)

# ---- Orogena ---------------------------------------------------------------------------------
file(GLOB orogena_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/orogena/core/*.c ${CMAKE_SOURCE_DIR}/orogena/sources/*.c
  ${CMAKE_SOURCE_DIR}/orogena/panel/*.c ${CMAKE_SOURCE_DIR}/orogena/mesh/*.c)
# The GDAL reader (orogena/sources/gdal/, a library of its own on Linux) stays out: its entry
# in the module (raster.c) then says that the Windows build has no GDAL.
add_library(orogena_objs OBJECT ${orogena_sources})
set_target_properties(orogena_objs PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON
                                              C_EXTENSIONS OFF)
target_compile_definitions(orogena_objs PRIVATE _DEFAULT_SOURCE OROGENA_WINDOWS_BUILD=1)
target_link_libraries(orogena_objs PUBLIC formats platform)
add_library(orogena_lib STATIC $<TARGET_OBJECTS:orogena_objs>)
target_link_libraries(orogena_lib PUBLIC formats platform)
add_library(orogena MODULE $<TARGET_OBJECTS:orogena_objs>)
set_target_properties(orogena PROPERTIES PREFIX "" SUFFIX ".dll")
target_link_libraries(orogena PRIVATE formats platform)
# Only the descriptor is exported, as on Linux: the .def file names it and nothing else is.
target_link_options(orogena PRIVATE -Wl,--no-undefined -Wl,--exclude-all-symbols
                    ${CMAKE_SOURCE_DIR}/orogena/win32/orogena.def)

# ---- the host stand-in (batch front only) ---------------------------------------------------
file(GLOB host_mesh_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/modeler/mesh/*.cpp)
add_library(host_mesh STATIC ${host_mesh_sources} ${CMAKE_SOURCE_DIR}/modeler/mesh/win32/stb_impl.c)
# No lib3mf for Windows: the writers save no .3mf, and say so.
target_compile_definitions(host_mesh PRIVATE HOST_MESH_WITHOUT_3MF)
target_include_directories(host_mesh PRIVATE ${win_host_include}/stb)
target_include_directories(host_mesh SYSTEM PUBLIC ${win_host_include})
set_source_files_properties(${CMAKE_SOURCE_DIR}/modeler/mesh/tinygltf_impl.cpp
  ${CMAKE_SOURCE_DIR}/modeler/mesh/win32/stb_impl.c PROPERTIES COMPILE_OPTIONS "-w")
target_link_libraries(host_mesh PUBLIC platform PRIVATE nlohmann_json::nlohmann_json)

file(GLOB host_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/modeler/services/*.cpp ${CMAKE_SOURCE_DIR}/modeler/batch/*.cpp)
list(APPEND host_sources ${CMAKE_SOURCE_DIR}/modeler/module_loader.cpp
  ${CMAKE_SOURCE_DIR}/modeler/host_options.cpp ${CMAKE_SOURCE_DIR}/modeler/output_check.cpp
  ${CMAKE_SOURCE_DIR}/modeler/host_start.cpp)
add_library(modeler_host STATIC ${host_sources})
target_link_libraries(modeler_host PUBLIC host_mesh platform platform_cli)

file(GLOB import_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/modeler/import/*.cpp)
add_library(import_command STATIC ${import_sources})
target_link_libraries(import_command PUBLIC modeler_host formats)

add_executable(modeler ${CMAKE_SOURCE_DIR}/modeler/main.cpp
  ${CMAKE_SOURCE_DIR}/modeler/win32/window_loader.cpp ${win_program_sources})
target_link_libraries(modeler PRIVATE modeler_host import_command)
add_dependencies(modeler orogena)

# ---- Vistamap --------------------------------------------------------------------------------
add_library(forms STATIC ${CMAKE_SOURCE_DIR}/forms/application.cpp
  ${CMAKE_SOURCE_DIR}/forms/controls.cpp ${CMAKE_SOURCE_DIR}/forms/dialogs.cpp
  ${CMAKE_SOURCE_DIR}/forms/headless.cpp ${CMAKE_SOURCE_DIR}/forms/resources.cpp
  ${CMAKE_SOURCE_DIR}/forms/streams.cpp)
target_link_libraries(forms PUBLIC platform)

# Without GDAL (VISTAMAP_WITH_GDAL unset) the GDAL RASTER builder says it cannot read rasters,
# and the window leaves its radio button out.
set(win_vistamap_sources DiscCheck DiscFolder FileSearch FolderBrowser GDALBuild GSIBuild
  GTOPO30Build NumberUtil PathUtil TextUtil ShownText MainUnit MEMReader MeshDraw ProgressUnit
  Resources)
list(TRANSFORM win_vistamap_sources PREPEND ${CMAKE_SOURCE_DIR}/vistamap/)
list(TRANSFORM win_vistamap_sources APPEND .cpp)
add_library(vistamap_lib STATIC ${win_vistamap_sources}
  ${CMAKE_SOURCE_DIR}/vistamap/win32/DiscImageNone.cpp)
target_link_libraries(vistamap_lib PUBLIC forms formats platform)

add_library(vistamap_batch_args STATIC ${CMAKE_SOURCE_DIR}/vistamap/batch/batch_args.cpp)
target_link_libraries(vistamap_batch_args PUBLIC vistamap_lib platform_cli)
add_executable(vistamap-batch ${CMAKE_SOURCE_DIR}/vistamap/batch/vistamap_batch.cpp
                              ${win_program_sources})
target_link_libraries(vistamap-batch PRIVATE vistamap_batch_args)

if(EXISTS ${CMAKE_SOURCE_DIR}/forms/win32_backend.cpp)
  add_library(forms_win32 STATIC ${CMAKE_SOURCE_DIR}/forms/win32_backend.cpp)
  target_link_libraries(forms_win32 PUBLIC forms comctl32 comdlg32 ole32 shell32 gdi32)
  add_executable(vistamap WIN32 ${CMAKE_SOURCE_DIR}/vistamap/win32/main.cpp ${win_program_sources})
  target_link_libraries(vistamap PRIVATE vistamap_lib forms_win32)
endif()

add_library(sample_writers STATIC ${CMAKE_SOURCE_DIR}/tools/relief.cpp
  ${CMAKE_SOURCE_DIR}/tools/save_file.cpp ${CMAKE_SOURCE_DIR}/tools/folders.cpp
  ${CMAKE_SOURCE_DIR}/tools/gtopo30_writer.cpp ${CMAKE_SOURCE_DIR}/tools/gsi_mem_writer.cpp)
target_link_libraries(sample_writers PUBLIC formats platform)
target_compile_options(sample_writers PRIVATE -O2)

# ---- tests -----------------------------------------------------------------------------------
include(${CMAKE_SOURCE_DIR}/tests/win32/windows_tests.cmake OPTIONAL)
