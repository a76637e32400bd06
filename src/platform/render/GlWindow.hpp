// The game's window: an SDL window with an OpenGL 3.3 core context (the shaders stay within
// what OpenGL ES 3 also offers). It can be resized, toggled to desktop fullscreen and back, and
// swaps with vsync when asked. Works on any SDL video driver, including "offscreen", which gives
// an EGL context without a display (tests and benchmarks use that) — but only when asked for:
// SDL's own fallback to it when no display answers is refused, since nobody would see the game.
//
// Each swap leaves a fence behind, and a swap with more than two frames unfinished waits for the
// oldest: a driver that queues frames (a software one, or a swap that does not wait for the
// display) never runs more than two frames ahead of what it has drawn.
#pragma once

#include <deque>
#include <memory>
#include <string>

struct SDL_Window;

namespace rr {

struct WindowOptions {
  std::string title = "Rig Run";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool resizable = true;
};

class GlWindow {
 public:
  // Null (with the reason) when there is no display or no suitable GL.
  static std::unique_ptr<GlWindow> Open(const WindowOptions& options, std::string& why);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  SDL_Window* Handle() const { return window_; }
  void* Context() const { return context_; }
  // Size in pixels of what is drawn (may differ from the window's size on high-DPI screens).
  int DrawableWidth() const;
  int DrawableHeight() const;
  // Window size in screen coordinates (mouse events use these).
  int WindowWidth() const;
  int WindowHeight() const;

  void SetFullscreen(bool on);
  bool IsFullscreen() const { return fullscreen_; }
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  void SetVsync(bool on);
  bool Vsync() const { return vsync_; }
  void Swap();
  // Frames swapped whose drawing the GL has not reported finished (at most kMaxFramesAhead).
  int FramesInFlight();
  static constexpr int kMaxFramesAhead = 2;
  // The refresh rate of the window's display, or 60 when the display does not tell.
  int RefreshRate() const;
  // "Mesa llvmpipe ...", for logs.
  const std::string& RendererName() const { return renderer_; }

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool vsync_ = false;
  bool ownsVideo_ = false;
  std::string renderer_;
  std::string driver_;
  std::deque<void*> fences_;  // one per swapped frame not known to be finished, oldest first
};

}  // namespace rr
