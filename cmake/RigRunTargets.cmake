# rr_library(<name> DIR <folder> [DEPS ...]): one static library per source folder,
# built from every .cpp in it, with src/ as the include root.
set(RR_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-missing-field-initializers)
if(RR_WERROR)
  list(APPEND RR_WARNINGS -Werror)
endif()
# GCC 12 reports false -Wrestrict overlaps inside std::string at -O2 (fixed in GCC 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND RR_WARNINGS -Wno-restrict)
endif()

# RR_PCH: every library and unit-test binary reuses one precompiled header of the standard
# library (and GoogleTest for the tests). Parsing those headers is about a third of each file's
# compile; the CI presets turn it on. Dev trees leave it off, so a missing include still shows.
option(RR_PCH "Precompile the shared standard headers" OFF)
# GCC 12 inlines std::string differently under a precompiled header and then reports false
# -Wstringop-overflow / -Warray-bounds bounds inside it (in files that are clean without one).
# The trees without it keep both warnings, so a real fault still stops a build.
if(RR_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND RR_WARNINGS -Wno-stringop-overflow -Wno-array-bounds)
endif()
set(RR_PCH_STD <algorithm> <array> <chrono> <cmath> <cstdint> <cstring> <deque> <filesystem>
               <fstream> <functional> <limits> <map> <memory> <optional> <set> <sstream> <string>
               <string_view> <type_traits> <unordered_map> <utility> <variant> <vector>)
if(RR_PCH)
  file(WRITE ${CMAKE_BINARY_DIR}/pch/empty.cpp "")
  add_library(rr_pch_std STATIC ${CMAKE_BINARY_DIR}/pch/empty.cpp)
  target_compile_options(rr_pch_std PRIVATE ${RR_WARNINGS})
  target_precompile_headers(rr_pch_std PRIVATE ${RR_PCH_STD})
endif()

# rr_library(<name> DIR <folder> | DIRS <folders...> [DEPS ...] [PRIVATE_DEPS ...]): one static
# library per source folder (or per group of folders that must build together), built from every
# .cpp in it, with src/ as the include root. DEPS are exactly the libraries its sources include.
function(rr_library name)
  cmake_parse_arguments(ARG "" "DIR" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(sources "")
  set(headers "")
  foreach(dir ${ARG_DIR} ${ARG_DIRS})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB dir_headers CONFIGURE_DEPENDS ${dir}/*.hpp)
    list(APPEND sources ${dir_sources})
    list(APPEND headers ${dir_headers})
  endforeach()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${RR_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(RR_PCH)
    target_precompile_headers(${name} REUSE_FROM rr_pch_std)
  endif()
endfunction()

# rr_unit_test(<name> DIR <folder> DEPS ...): one GoogleTest binary per test folder.
function(rr_unit_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${RR_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} rr_test_support GTest::gtest GTest::gmock)
  if(RR_PCH)
    target_precompile_headers(${name} REUSE_FROM rr_pch_test)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES LABELS unit ENVIRONMENT "RIGRUN_ASSETS=${PROJECT_SOURCE_DIR}/assets")
  rr_add_unit_binary(${name})
endfunction()

# rr_add_unit_binary(<target>): the target runs tests labelled "unit"; the `unit_tests` target
# builds all of them (the sanitizer tree runs only those, so it builds nothing else).
function(rr_add_unit_binary name)
  set_property(GLOBAL APPEND PROPERTY RR_UNIT_BINARIES ${name})
endfunction()

# Every library of the engine layer's engine folder, top first.
set(RR_ENGINE_ALL rr_platform_engine_motion rr_platform_engine_ui rr_platform_engine_presentation
                  rr_platform_engine_audio rr_platform_engine)
