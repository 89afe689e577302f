# add_test_folder(NAME LABEL lib...): every .cpp of the calling folder becomes one GoogleTest
# executable, its tests registered with CTest under LABEL (unit, integration or gui).
function(add_test_folder name label)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock ${ARGN})
  target_compile_definitions(${name} PRIVATE
    TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin" TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(properties LABELS ${label})
  if(label STREQUAL "gui")
    # Real windows share the one virtual display of a run: two tests at once would lay windows
    # over each other's screenshots and steal each other's input focus.
    list(APPEND properties RESOURCE_LOCK x_display)
  endif()
  gtest_discover_tests(${name} PROPERTIES ${properties} DISCOVERY_TIMEOUT 120)
endfunction()

# add_fuzz_target(NAME source lib...): a libFuzzer executable, built only with OROGENA_FUZZ.
function(add_fuzz_target name source)
  if(NOT OROGENA_FUZZ)
    return()
  endif()
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARGN})
  add_dependencies(fuzz_all ${name})
endfunction()

if(OROGENA_FUZZ)
  add_custom_target(fuzz_all)
endif()

# add_child_folders(): add every direct subfolder of the calling folder that has a
# CMakeLists.txt, so that a new subsystem's tests or benchmarks need no edit here.
function(add_child_folders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
