/*
 * Compiles a vertex and a fragment shader, links them into one GL program and sets its uniforms by
 * name. Build must succeed before the program is of use, and Use must make it current before any
 * Set call, since glUniform writes to the current program. Locations are cached by Uniform until
 * the next successful Build. All of this needs a current GL context.
 */
#include "platform/render/ShaderProgram.hpp"

#include <epoxy/gl.h>

#include <vector>

namespace rr {

namespace {

GLuint Compile(GLenum kind, std::string_view src, std::string& why) {
  GLuint s = glCreateShader(kind);
  const char* text = src.data();
  // The length is passed explicitly because a string_view need not end in a zero byte.
  GLint len = static_cast<GLint>(src.size());
  glShaderSource(s, 1, &text, &len);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
    // At least one zeroed byte is kept, so the log reads as an empty string when the driver
    // supplies none.
    std::vector<char> log(static_cast<size_t>(n > 1 ? n : 1));
    glGetShaderInfoLog(s, n, nullptr, log.data());
    why = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  if (program_) glDeleteProgram(program_);
}

// Messages are built from the inside out, as in "name: vertex shader: ...". The new program
// replaces the old one only after linking, so a failed rebuild leaves the previous program and its
// cached locations usable.
bool ShaderProgram::Build(std::string_view name, std::string_view vertex, std::string_view fragment, std::string& why) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, why);
  if (!vs) {
    why = std::string(name) + ": " + why;
    return false;
  }
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, why);
  if (!fs) {
    glDeleteShader(vs);
    why = std::string(name) + ": " + why;
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // The shaders are still attached, so GL only marks them for deletion and frees them along with
  // the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
    std::vector<char> log(static_cast<size_t>(n > 1 ? n : 1));
    glGetProgramInfoLog(p, n, nullptr, log.data());
    why = std::string(name) + ": link: " + log.data();
    glDeleteProgram(p);
    return false;
  }
  if (program_) glDeleteProgram(program_);
  program_ = p;
  // Locations belong to one linked program, so those of the replaced one must be forgotten.
  uniforms_.clear();
  return true;
}

void ShaderProgram::Use() const { glUseProgram(program_); }

int ShaderProgram::Uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  int loc = glGetUniformLocation(program_, name);
  // A location of -1 is cached too, so a missing uniform is looked up once. GL silently ignores
  // writes to -1, which lets the Set functions skip a check.
  uniforms_.emplace(name, loc);
  return loc;
}

void ShaderProgram::Set(const char* n, int v) { glUniform1i(Uniform(n), v); }
void ShaderProgram::Set(const char* n, float v) { glUniform1f(Uniform(n), v); }
void ShaderProgram::Set(const char* n, float x, float y) { glUniform2f(Uniform(n), x, y); }
void ShaderProgram::Set(const char* n, float x, float y, float z) { glUniform3f(Uniform(n), x, y, z); }
void ShaderProgram::Set(const char* n, float x, float y, float z, float w) { glUniform4f(Uniform(n), x, y, z, w); }
void ShaderProgram::SetMatrix(const char* n, const float* m) { glUniformMatrix4fv(Uniform(n), 1, GL_FALSE, m); }

}  // namespace rr
