// A linked GLSL program made from a vertex and a fragment source. Sources are written for
// "#version 330 core" and use nothing that OpenGL ES 3.0 lacks, so a "#version 300 es" header
// (with a precision line) is all a port needs. Uniform locations are looked up once by name.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace rr {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // False with the compiler's or linker's message.
  bool Build(std::string_view name, std::string_view vertex, std::string_view fragment, std::string& why);
  void Use() const;
  unsigned Id() const { return program_; }
  // -1 when the program has no such active uniform.
  int Uniform(const char* name);

  void Set(const char* name, int v);
  void Set(const char* name, float v);
  void Set(const char* name, float x, float y);
  void Set(const char* name, float x, float y, float z);
  void Set(const char* name, float x, float y, float z, float w);
  void SetMatrix(const char* name, const float* columnMajor4x4);

 private:
  unsigned program_ = 0;
  std::unordered_map<std::string, int> uniforms_;
};

}  // namespace rr
