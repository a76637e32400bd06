/*
 * Draws ImGui draw lists through one shader and one set of buffers that each list overwrites in
 * turn. Init must succeed first, with a GL context current. Both DrawScreen forms set state and a
 * pixel matrix in BeginScreen, while DrawWorld takes the caller's matrix and keeps the depth test.
 * All of them end in Draw, which uploads the list and issues one GL call for each command it does
 * not skip.
 */
#include "platform/render/DrawListRenderer.hpp"

#include <epoxy/gl.h>
#include <imgui.h>

#include <cstddef>

namespace rr {

namespace {

// Screen and world drawing share this shader; only uMatrix differs. Lists are flat, so z is 0
// before the matrix.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPos, 0.0, 1.0);
}
)";

// Plain rectangles sample the atlas's white pixel, so the vertex colour passes through unchanged
// and needs no shader of its own.
const char* kFragment = R"(#version 330 core
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uTex, vUv);
}
)";

}  // namespace

DrawListRenderer::~DrawListRenderer() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ebo_) glDeleteBuffers(1, &ebo_);
}

// The vertex array remembers the attribute layout and both buffer names. Upload can therefore
// enlarge the storage under the same names without setting the attributes again.
bool DrawListRenderer::Init(std::string& why) {
  if (!program_.Build("ui", kVertex, kFragment, why)) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  // Colours are four packed bytes; GL_TRUE normalises them, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
  // The sampler is set on the program in use, so Use comes first. Unit 0 matches the
  // glActiveTexture calls before drawing.
  program_.Use();
  program_.Set("uTex", 0);
  return true;
}

// Expects vao_ to be bound, because the element buffer binding belongs to the vertex array.
// Growing doubles the need: 1000 vertices of 20 bytes reserve 40000 bytes, and later lists up to
// that size only overwrite the start.
void DrawListRenderer::Upload(const ImDrawList& list) {
  size_t vb = size_t(list.VtxBuffer.Size) * sizeof(ImDrawVert);
  size_t ib = size_t(list.IdxBuffer.Size) * sizeof(ImDrawIdx);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Grow only; a smaller upload reuses the storage.
  if (vb > vboBytes_) {
    vboBytes_ = vb * 2;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboBytes_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vb), list.VtxBuffer.Data);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  if (ib > eboBytes_) {
    eboBytes_ = ib * 2;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(eboBytes_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ib), list.IdxBuffer.Data);
}

void DrawListRenderer::Draw(const ImDrawList& list, bool scissor, int fbHeight, float ox, float oy, float scale) {
  if (list.CmdBuffer.Size == 0 || list.IdxBuffer.Size == 0) return;
  glBindVertexArray(vao_);
  Upload(list);
  // ImDrawIdx can be built as 16 or 32 bits wide, so the GL type follows its size.
  const GLenum idxType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.UserCallback || cmd.ElemCount == 0) continue;
    if (scissor) {
      // Clip rectangles go from list units to framebuffer pixels, and y is flipped because GL
      // counts from the bottom. With fbHeight 600 and scale 1, a clip from y 100 to 150 becomes a
      // scissor at 450 of height 50.
      float x0 = (cmd.ClipRect.x - ox) * scale, y0 = (cmd.ClipRect.y - oy) * scale;
      float x1 = (cmd.ClipRect.z - ox) * scale, y1 = (cmd.ClipRect.w - oy) * scale;
      // An empty clip shows nothing, and a negative size would make glScissor fail and leave the
      // previous rectangle in force.
      if (x1 <= x0 || y1 <= y0) continue;
      glScissor(GLint(x0), GLint(float(fbHeight) - y1), GLsizei(x1 - x0), GLsizei(y1 - y0));
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(cmd.TextureId)));
    // Indices are relative to the command's VtxOffset, which lets 16-bit indices serve a list of
    // more than 65536 vertices.
    glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(cmd.ElemCount), idxType,
                             reinterpret_cast<void*>(size_t(cmd.IdxOffset) * sizeof(ImDrawIdx)), GLint(cmd.VtxOffset));
  }
  glBindVertexArray(0);
}

void DrawListRenderer::BeginScreen(int w, int h, float unitsW, float unitsH) {
  // Column by column, with the translation last: x from 0 to unitsW maps to -1 to 1, and y from 0
  // to unitsH maps to 1 to -1, putting the origin at the top left.
  float m[16] = {2.0f / unitsW, 0, 0, 0, 0, -2.0f / unitsH, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
  glViewport(0, 0, w, h);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5 =
  // 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glActiveTexture(GL_TEXTURE0);
  program_.Use();
  program_.SetMatrix("uMatrix", m);
}

void DrawListRenderer::DrawScreen(const ImDrawList& list, int w, int h) {
  BeginScreen(w, h, float(w), float(h));
  Draw(list, true, h, 0, 0, 1);
  glDisable(GL_SCISSOR_TEST);
}

void DrawListRenderer::DrawScreen(const ImDrawData& data, int w, int h) {
  // An empty display would divide by zero in the matrix and in the scale below.
  if (data.DisplaySize.x <= 0 || data.DisplaySize.y <= 0) return;
  BeginScreen(w, h, data.DisplaySize.x, data.DisplaySize.y);
  // A display 800 units wide on a 1600-pixel framebuffer gives 2, so a clip edge at 10 lands on
  // pixel 20.
  float scale = float(w) / data.DisplaySize.x;
  for (int i = 0; i < data.CmdListsCount; ++i)
    Draw(*data.CmdLists[i], true, h, data.DisplayPos.x, data.DisplayPos.y, scale);
  glDisable(GL_SCISSOR_TEST);
}

void DrawListRenderer::DrawWorld(const ImDrawList& list, const float* matrix) {
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  // Canvases are hidden by nearer geometry but leave no depth of their own, so their transparent
  // parts do not block later drawing. The mask is turned on again at the end, as a depth clear
  // obeys it too.
  glDepthMask(GL_FALSE);
  glActiveTexture(GL_TEXTURE0);
  program_.Use();
  program_.SetMatrix("uMatrix", matrix);
  Draw(list, false, 0, 0, 0, 1);
  glDepthMask(GL_TRUE);
}

}  // namespace rr
