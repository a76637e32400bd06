# Every dependency comes from Debian's packages; nothing is vendored.
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)
find_package(Bullet REQUIRED)   # module mode: Debian's CONFIG package is broken
find_package(SDL2 REQUIRED)
find_package(SDL2_mixer REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# The glTF reader is the header of libtinygltf-dev, built into the engine (so the sanitizers see
# it too) on the JSON and image libraries above.
find_path(TINYGLTF_INCLUDE_DIR tiny_gltf.h REQUIRED)
if(RR_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(RR_BUILD_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()
