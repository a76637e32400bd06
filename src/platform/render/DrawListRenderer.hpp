// Draws Dear ImGui draw lists with OpenGL: the game's UI, world-space canvases (through a 3D
// matrix, depth-tested) and the developer inspector. Vertices are in the lists' own units; the
// matrix takes them to clip space. Texture ids are GL texture names. Buffers are made once and
// reused every frame.
#pragma once

#include "platform/render/ShaderProgram.hpp"

#include <string>

struct ImDrawList;
struct ImDrawData;

namespace rr {

class DrawListRenderer {
 public:
  DrawListRenderer() = default;
  ~DrawListRenderer();
  DrawListRenderer(const DrawListRenderer&) = delete;
  DrawListRenderer& operator=(const DrawListRenderer&) = delete;

  bool Init(std::string& why);
  // Screen pixels (origin top-left) of a framebuffer of the given size; clip rectangles scissor.
  void DrawScreen(const ImDrawList& list, int fbWidth, int fbHeight);
  void DrawScreen(const ImDrawData& data, int fbWidth, int fbHeight);
  // Through a matrix into the 3D scene (clip rectangles are ignored; depth test on, no writes).
  void DrawWorld(const ImDrawList& list, const float* matrix);

 private:
  void Upload(const ImDrawList& list);
  void BeginScreen(int fbWidth, int fbHeight, float unitsWide, float unitsHigh);
  void Draw(const ImDrawList& list, bool scissor, int fbHeight, float clipOffsetX, float clipOffsetY, float clipScale);
  ShaderProgram program_;
  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
  size_t vboBytes_ = 0, eboBytes_ = 0;
};

}  // namespace rr
