# Shared build helpers of the project's own targets.

# The project's own code builds with warnings as errors; third-party headers are system includes.
function(zidezo_warnings target)
  # GCC 12 reports false -Wrestrict overlaps in std::string concatenation at -O3 (its bug 105329).
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wno-error=deprecated-declarations
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  # Sanitizer instrumentation makes GCC report false maybe-uninitialized warnings inside the
  # standard library; the release build keeps enforcing warnings.
  if(ZIDEZO_SANITIZE)
    target_compile_options(${target} PRIVATE -Wno-error)
  endif()
endfunction()

# Test programs build unoptimised: their code runs once per test run, and optimising it cost a
# third of their compile time, which is most of the whole build. The code under test keeps its flags.
# Each also parses the test framework's and the standard library's headers once, from a
# precompiled header of its own (one shared header would need every program's flags to agree).
function(zidezo_test_target target)
  zidezo_warnings(${target})
  target_compile_options(${target} PRIVATE -O0)
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <algorithm> <filesystem> <functional> <map> <memory> <optional>
    <string> <string_view> <vector>)
endfunction()

# One core module is one folder of src/core: a static library of every source in it.
# Modules name the modules they build on, so a module's tests build only what they need.
# FOLDER names a subfolder that is a module of its own (its name then differs from the folder);
# EXCLUDE leaves such subfolders out of the enclosing module.
function(zidezo_core_module name)
  cmake_parse_arguments(ARG "" "FOLDER" "DEPENDS;LIBRARIES;EXCLUDE" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${name})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ARG_FOLDER}/${excluded}/")
  endforeach()
  set(target zidezo_core_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src/core)
    zidezo_warnings(${target})
    set(visibility PUBLIC)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src/core)
    set(visibility INTERFACE)
  endif()
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(${target} ${visibility} zidezo_core_${dep})
  endforeach()
  target_link_libraries(${target} ${visibility} ${ARG_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY ZIDEZO_CORE_MODULES ${target})
endfunction()

# Tests of one folder of tests/: one executable, discovered test by test by CTest.
# EXCLUDE leaves out subfolders that are test folders of their own; PROPERTIES adds test properties
# to every test of the folder.
function(zidezo_test_folder folder)
  cmake_parse_arguments(ARG "" "LABEL" "LIBRARIES;EXCLUDE;PROPERTIES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${folder}/${excluded}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${folder}")
  add_executable(${name} ${sources})
  zidezo_test_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} zidezo_testsupport zidezo_testmain GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_PROPERTIES}
    DISCOVERY_TIMEOUT 60)
endfunction()
