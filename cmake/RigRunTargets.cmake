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
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES LABELS unit ENVIRONMENT "RIGRUN_ASSETS=${PROJECT_SOURCE_DIR}/assets")
endfunction()

# Every library of the engine layer's engine folder, top first.
set(RR_ENGINE_ALL rr_platform_engine_motion rr_platform_engine_ui rr_platform_engine_presentation
                  rr_platform_engine_audio rr_platform_engine)
