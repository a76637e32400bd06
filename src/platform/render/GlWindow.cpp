/*
 * Owns the SDL window, its OpenGL context and a queue of GPU fences. Open builds them in order and
 * returns null with a reason at the first failure. Each Swap adds a fence and waits while too many
 * frames are unfinished, and FramesInFlight drains the same queue without waiting. The fence calls
 * need this context to be current.
 */
#include "platform/render/GlWindow.hpp"

#include "platform/engine/core/Log.hpp"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <string>

namespace rr {

std::unique_ptr<GlWindow> GlWindow::Open(const WindowOptions& o, std::string& why) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = std::string("no video: ") + SDL_GetError();
    return nullptr;
  }
  // Held by the pointer from here on, so each early return runs the destructor, which releases
  // just what has been made so far.
  std::unique_ptr<GlWindow> w(new GlWindow());
  w->ownsVideo_ = true;
  // SDL falls back to drawing offscreen by itself when there is no display; a player would see
  // nothing, so that is only taken when asked for (SDL_VIDEODRIVER=offscreen).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (!asked || !*asked) && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
    why = "no display (set DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER=offscreen to draw without one)";
    return nullptr;
  }
  w->driver_ = driver ? driver : "?";
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  w->window_ =
      SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!w->window_) {
    why = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // The version is ten times the major number plus the minor, so 3.2 reads as 32 and is refused.
  // The query needs a current context, hence MakeCurrent above.
  if (epoxy_gl_version() < 33) {
    why = "OpenGL 3.3 or newer is needed, found " + std::to_string(epoxy_gl_version() / 10) + "." +
          std::to_string(epoxy_gl_version() % 10);
    return nullptr;
  }
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  w->renderer_ = std::string(r ? r : "?") + ", OpenGL " + (v ? v : "?") + ", SDL video " + w->driver_;
  w->SetVsync(o.vsync);
  if (o.fullscreen) w->SetFullscreen(true);
  return w;
}

GlWindow::~GlWindow() {
  if (context_) {
    // Fences can only be deleted with their context current, and the context goes before the
    // window it was made for.
    SDL_GL_MakeCurrent(window_, context_);
    for (void* f : fences_) glDeleteSync(static_cast<GLsync>(f));
    SDL_GL_DeleteContext(context_);
  }
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Counts pixels, while WindowWidth counts SDL's window units. On a high-density display a window
// 800 units wide can have 1600 pixels.
int GlWindow::DrawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int GlWindow::DrawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

int GlWindow::WindowWidth() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int GlWindow::WindowHeight() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h;
}

void GlWindow::SetFullscreen(bool on) {
  // The desktop mode keeps the display's resolution. On failure fullscreen_ keeps its old value,
  // so it still matches the window.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warn("Fullscreen could not be switched {}: {}", on ? "on" : "off", SDL_GetError());
    return;
  }
  fullscreen_ = on;
  Log::Info("Fullscreen {}", on ? "on" : "off");
}

// vsync_ tells whether SDL accepted an interval, not whether the driver honours it;
// FramePacer::WatchSwap exists to measure that.
void GlWindow::SetVsync(bool on) {
  // Adaptive vsync first (tears instead of stalling when a frame is late), then plain vsync.
  if (on) vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  else {
    SDL_GL_SetSwapInterval(0);
    vsync_ = false;
  }
}

void GlWindow::Swap() {
  SDL_GL_SwapWindow(window_);
  // The fence is signalled once the GPU has finished this frame. Waiting for the oldest keeps the
  // CPU from queueing frames without limit, which would add input delay. With a limit of 2, the
  // third unfinished frame makes Swap wait for the first.
  fences_.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
  while (fences_.size() > size_t(kMaxFramesAhead)) {
    GLsync oldest = static_cast<GLsync>(fences_.front());
    // A second at most: a lost context must not hang the game.
    glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
    glDeleteSync(oldest);
    fences_.pop_front();
  }
}

int GlWindow::FramesInFlight() {
  while (!fences_.empty()) {
    GLsync oldest = static_cast<GLsync>(fences_.front());
    // A timeout of 0 only polls. Fences finish in order, so the first pending one ends the count;
    // any other result, a failed wait included, drops the fence.
    if (glClientWaitSync(oldest, 0, 0) == GL_TIMEOUT_EXPIRED) break;
    glDeleteSync(oldest);
    fences_.pop_front();
  }
  return int(fences_.size());
}

int GlWindow::RefreshRate() const {
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window_);
  // SDL gives 0 for an unknown rate; 60 then stands in, so the result is always positive.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

}  // namespace rr
