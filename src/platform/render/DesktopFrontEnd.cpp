/*
 * Runs the game's desktop window: it takes SDL events, draws the world with its UI and inspector,
 * and saves screenshots. Open builds the parts in order, window and GL context first, and ends by
 * adding a FrontEndRender system to the world, which the destructor detaches again. PumpEvents
 * deals with window state, shortcuts and open drop-downs before the rest reaches the game's input.
 * RenderFrame and Capture share DrawFrame and differ in the framebuffer they bind before it.
 */
#include "platform/render/DesktopFrontEnd.hpp"

#include "platform/engine/core/DevTools.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/Screen.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/Dropdown.hpp"
#include "platform/engine/ui/UiRect.hpp"
#include "platform/render/FrontEndRender.hpp"
#include "platform/render/Inspector.hpp"
#include "platform/render/PngFile.hpp"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <ctime>
#include <filesystem>

namespace rr {

DesktopFrontEnd::DesktopFrontEnd(World& world, const FrontEndOptions& options)
    : world_(world), options_(options), pacer_(options.targetFps) {}

// On failure returns null, and the half-built object is destroyed on the way out; the destructor
// therefore copes with a missing window or system.
std::unique_ptr<DesktopFrontEnd> DesktopFrontEnd::Open(World& world, const FrontEndOptions& options, std::string& why) {
  std::unique_ptr<DesktopFrontEnd> fe(new DesktopFrontEnd(world, options));
  fe->window_ = GlWindow::Open(options.window, why);
  if (!fe->window_) return nullptr;
  // Without a target rate the swap paces the loop; where it cannot, the display's rate does.
  if (options.targetFps <= 0) {
    const int hz = fe->window_->RefreshRate();
    if (fe->window_->Vsync()) fe->pacer_.WatchSwap(hz);
    else {
      fe->pacer_.SetCap(hz);
      Log::Info("No vsync: frames capped at {} per second", hz);
    }
  }
  fe->textures_ = std::make_unique<TextureCache>(world.AssetsDir());
  // The order matters from here: the fonts load before their upload into the texture cache, and
  // the painter and inspector are built on the loaded fonts.
  if (!fe->fonts_.Load(why)) return nullptr;
  fe->fonts_.Upload(*fe->textures_);
  if (!fe->scene_.Init(*fe->textures_, why) || !fe->drawLists_.Init(why)) return nullptr;
  fe->painter_ = std::make_unique<UiPainter>(fe->fonts_, *fe->textures_);
  fe->inspector_ = std::make_unique<Inspector>(fe->window_->Handle(), fe->window_->Context(), fe->fonts_);
  // An ImDrawList keeps a pointer to the shared data it is given, so the painter must exist first
  // and stay in place while the two lists are in use.
  fe->uiList_ = std::make_unique<ImDrawList>(&fe->painter_->Shared());
  fe->worldList_ = std::make_unique<ImDrawList>(&fe->painter_->Shared());
  fe->input_.Init(world.DataDir());
  // Screen gets the real drawable size before the system is added, so the system never meets an
  // unset one.
  fe->SyncScreenSize();
  auto system = std::make_unique<FrontEndRender>(fe.get());
  // The world takes ownership of the system below; this plain pointer is kept so that the
  // destructor can detach it.
  fe->system_ = system.get();
  world.AddSystem(std::move(system));
  Log::Info("Window {}x{} on {}", fe->window_->DrawableWidth(), fe->window_->DrawableHeight(),
            fe->window_->RendererName());
  return fe;
}

DesktopFrontEnd::~DesktopFrontEnd() {
  // The system belongs to the world and can outlive this object, so its link back is cut before
  // anything is torn down.
  if (system_) system_->Detach();
  if (window_) {
    // GL deletes act on whichever context is current, so this window's context is selected first.
    // The capture names are zero until EnsureCaptureTarget makes them.
    SDL_GL_MakeCurrent(window_->Handle(), window_->Context());
    if (captureFbo_) glDeleteFramebuffers(1, &captureFbo_);
    if (captureColor_) glDeleteRenderbuffers(1, &captureColor_);
    if (captureDepth_) glDeleteRenderbuffers(1, &captureDepth_);
  }
  // The members after window_ (every GL object) go before it, with its context current.
}

// A size of zero is skipped, so Screen keeps the last usable size; SetSize is called only when
// width or height really changed.
void DesktopFrontEnd::SyncScreenSize() {
  int w = window_->DrawableWidth(), h = window_->DrawableHeight();
  if (w > 0 && h > 0 && (w != screenW_ || h != screenH_)) {
    screenW_ = w;
    screenH_ = h;
    Screen::SetSize(w, h);
  }
}

// Takes both flags together, so a caller that changes one passes the other's present value. The
// world hears of a change in minimising, while onHalt hears only of a change in Halted().
void DesktopFrontEnd::SetState(bool minimised, bool focused) {
  // Both old values must be read before the fields are overwritten, because Halted() depends on
  // them.
  bool wasHalted = Halted(), wasMinimised = minimised_;
  minimised_ = minimised;
  focused_ = focused;
  if (minimised_ != wasMinimised) world_.NotifySuspend(minimised_);
  if (Halted() != wasHalted) {
    // Keys held when the window lost the focus never see their release.
    if (Halted()) world_.Input().ReleaseAll();
    else pacer_.Reset();
    if (onHalt) onHalt(Halted());
  }
}

// Halted() takes this option into account, so switching it can halt or resume the game without any
// window event; onHalt is called only if that happened.
void DesktopFrontEnd::SetPauseWhenUnfocused(bool on) {
  bool was = Halted();
  options_.pauseWhenUnfocused = on;
  if (Halted() != was && onHalt) onHalt(Halted());
}

void DesktopFrontEnd::ToggleInspector() {
  inspector_->Toggle();
  DevTools::SetInspectorOpen(inspector_->IsOpen());
  Log::Info("Inspector {}", inspector_->IsOpen() ? "open" : "closed");
}

bool DesktopFrontEnd::InspectorOpen() const { return inspector_->IsOpen(); }

// Takes a point in drawable pixels counted from the bottom left. Returns true only when the press
// chose an option; PumpEvents then keeps both the press and its release from the game.
bool DesktopFrontEnd::RouteDropdownClick(Vec2 p) {
  bool any = false;
  for (const UiPainter::OpenList& l : painter_->OpenLists()) {
    Dropdown* d = l.dropdown.Get();
    if (!d) continue;
    any = true;
    for (size_t i = 0; i < l.options.size(); ++i)
      if (l.options[i].Contains(p)) {
        d->Choose(int(i));
        return true;
      }
  }
  // With no list open there is nothing to close. Otherwise the result is still false, so the press
  // that closes a list also goes on to the game's input.
  if (!any) return false;
  // A press elsewhere closes the lists, except on a drop-down itself (its tap toggles it).
  for (const UiPainter::OpenList& l : painter_->OpenLists())
    if (Dropdown* d = l.dropdown.Get(); d && !UiRect::ScreenRectOf(d->Owner()).Contains(p)) d->Close();
  return false;
}

bool DesktopFrontEnd::PumpEvents() {
  SDL_Event e;
  // Converts window units to drawable pixels, which differ on high-density displays: a window 1280
  // wide with a drawable 2560 wide gives 2. A width of zero falls back to 1.
  const float k = window_->WindowWidth() > 0 ? float(window_->DrawableWidth()) / float(window_->WindowWidth()) : 1.0f;
  while (SDL_PollEvent(&e)) {
    // The inspector sees each event before anything can consume it. Below, `continue` moves on to
    // the next event and so skips `input_`, while `break` lets the event through to it.
    inspector_->ProcessEvent(e);
    switch (e.type) {
      case SDL_QUIT: quit_ = true; continue;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED: SetState(true, focused_); break;
          // Maximising a minimised window also brings it back, so it clears the flag just as
          // restoring does.
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED: SetState(false, focused_); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: SetState(minimised_, true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: SetState(minimised_, false); break;
          case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
          default: break;
        }
        continue;
      case SDL_KEYDOWN: {
        const SDL_Keycode key = e.key.keysym.sym;
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (key == SDLK_F1 || key == SDLK_F11 || key == SDLK_F12 ||
            (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
          // A held key sends repeats; without this test, holding F11 would switch back and forth.
          // Repeats are still kept from the game.
          if (e.key.repeat) continue;
          if (key == SDLK_F1) ToggleInspector();
          else if (key == SDLK_F12) SaveScreenshotToDataFolder();
          else {
            ToggleFullscreen();
            if (onFullscreenSwitched) onFullscreenSwitched(window_->IsFullscreen());
          }
          continue;
        }
        break;
      }
      case SDL_KEYUP: {
        const SDL_Keycode key = e.key.keysym.sym;
        // The presses of these keys were kept from the game, so their releases are too.
        if (key == SDLK_F1 || key == SDLK_F11 || key == SDLK_F12) continue;
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        // SDL also makes mouse events out of touches, marked with SDL_TOUCH_MOUSEID; those are
        // left to `input_`. Presses the inspector wants must not reach a list beneath it.
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && !inspector_->WantsMouse()) {
          // SDL counts rows from the top and the UI from the bottom: with a drawable height of
          // 1440 and k = 2, y = 100 becomes 1240.
          Vec2 p{float(e.button.x) * k, float(window_->DrawableHeight()) - float(e.button.y) * k};
          if (RouteDropdownClick(p)) {
            swallowRelease_ = true;
            continue;
          }
        }
        break;
      case SDL_MOUSEBUTTONUP:
        // Pairs with the press that chose an option, so the game does not get a release whose
        // press it never saw.
        if (e.button.button == SDL_BUTTON_LEFT && swallowRelease_) {
          swallowRelease_ = false;
          continue;
        }
        break;
      default: break;
    }
    input_.Handle(e, world_, k, window_->DrawableHeight(), !inspector_->WantsMouse(), !inspector_->WantsKeyboard());
  }
  // Done once after the queue is empty, so a run of resize events leads to at most one size
  // change.
  SyncScreenSize();
  return !quit_;
}

// With a null event SDL leaves what arrived in the queue, so the next PumpEvents still receives
// it. Returns early on an event, otherwise after `ms` milliseconds.
void DesktopFrontEnd::WaitForEvents(int ms) { SDL_WaitEventTimeout(nullptr, ms); }

// Draws into whichever framebuffer the caller has bound. Later layers cover earlier ones: scene
// with world canvases, screen UI, black borders, then the inspector, which thus stays readable
// over the borders.
void DesktopFrontEnd::DrawFrame(bool withInspector) {
  const int w = window_->DrawableWidth(), h = window_->DrawableHeight();
  scene_.Draw(world_, w, h, [&](const Mat4& viewProj) {
    for (Canvas* c : world_.FindObjectsOfType<Canvas>()) {
      // Only the root canvas of a tree starts a paint here; nested canvases and screen-space ones
      // are passed over.
      if (!c->IsActiveAndEnabled() || c->IsScreenSpace() || Canvas::RootOf(c->Owner()) != c) continue;
      // One list serves all world canvases in turn, so each must be drawn before the next reset
      // wipes it.
      worldList_->_ResetForNewFrame();
      Mat4 toLocal;
      painter_->PaintWorldCanvas(*c, *worldList_, toLocal);
      // Read from the right: the list's coordinates go to the canvas's local space, then to the
      // world, then through the camera.
      Mat4 m = viewProj * c->GetTransform().LocalToWorld() * toLocal;
      drawLists_.DrawWorld(*worldList_, m.m);
    }
  });
  uiList_->_ResetForNewFrame();
  // Must be set before PaintScreen, or the UI would be painted with the previous frame's pointer
  // position.
  painter_->pointer = world_.Input().MousePosition();
  painter_->PaintScreen(world_, *uiList_, w, h);
  PaintOutsideSafeArea(*uiList_, w, h);
  drawLists_.DrawScreen(*uiList_, w, h);
  if (withInspector)
    if (ImDrawData* d = inspector_->Build(world_, scene_.Stats(), window_->RendererName(), pacer_.Rate()))
      drawLists_.DrawScreen(*d, w, h);
}

// Black where a phone's cut-out or bars would hide the picture, so a screenshot shows what a
// player would see of it.
void DesktopFrontEnd::PaintOutsideSafeArea(ImDrawList& list, int w, int h) {
  const Rect s = Screen::SafeArea().Intersect(Screen::Full());
  if (s == Screen::Full()) return;
  const ImU32 black = IM_COL32(0, 0, 0, 255);
  // With h = 1000 and a safe area from y = 100 to 950, top is 50 and bottom is 900. The first two
  // bars span the full width, and the side bars fill only the rows between them.
  const float top = float(h) - s.yMax(), bottom = float(h) - s.y;  // list rows count from the top
  list.AddRectFilled(ImVec2(0, 0), ImVec2(float(w), top), black);
  list.AddRectFilled(ImVec2(0, bottom), ImVec2(float(w), float(h)), black);
  list.AddRectFilled(ImVec2(0, top), ImVec2(s.x, bottom), black);
  list.AddRectFilled(ImVec2(s.xMax(), top), ImVec2(float(w), bottom), black);
}

void DesktopFrontEnd::RenderFrame() {
  // Framebuffer 0 is the window's own, the one that Swap shows.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  DrawFrame(true);
  window_->Swap();
  // Sweeps the texture cache on every 300th frame, about every five seconds at 60 frames per
  // second. Captures do not count.
  if (++frames_ % 300 == 0) textures_->Sweep();
}

// Keeps one offscreen target between captures. When the size changes, the same GL names get new
// storage, so nothing has to be deleted here.
bool DesktopFrontEnd::EnsureCaptureTarget(int w, int h) {
  if (captureFbo_ && w == captureW_ && h == captureH_) return true;
  if (!captureFbo_) {
    glGenFramebuffers(1, &captureFbo_);
    glGenRenderbuffers(1, &captureColor_);
    glGenRenderbuffers(1, &captureDepth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, captureColor_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, captureDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, captureFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, captureColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, captureDepth_);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  captureW_ = w;
  captureH_ = h;
  return ok;
}

// Draws a fresh frame offscreen instead of reading the window back, so the picture on show is left
// alone. OpenGL returns the bottom row first, and `out` holds the rows in that order.
bool DesktopFrontEnd::Capture(Image8& out, std::string& why, bool withInspector) {
  const int w = window_->DrawableWidth(), h = window_->DrawableHeight();
  if (w <= 0 || h <= 0) {
    why = "the window has no area";
    return false;
  }
  if (!EnsureCaptureTarget(w, h)) {
    why = "no offscreen framebuffer";
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, captureFbo_);
  DrawFrame(withInspector);
  out.width = w;
  out.height = h;
  // Four bytes a pixel, so 1920 by 1080 takes 8,294,400 bytes; the casts keep the product from
  // being computed in int.
  out.rgba.resize(size_t(w) * size_t(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The picture is opaque however the UI blended its alpha.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return true;
}

bool DesktopFrontEnd::Screenshot(const std::string& path, std::string& why, bool withInspector) {
  Image8 img;
  if (!Capture(img, why, withInspector)) return false;
  if (!PngFile::Write(path, img, why)) return false;
  Log::Info("Screenshot saved to {}", path);
  return true;
}

// Returns the path written, or an empty string after logging the reason. The name carries the
// local time to the second.
std::string DesktopFrontEnd::SaveScreenshotToDataFolder() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::filesystem::path dir(world_.DataDir());
  std::filesystem::path p = dir / (std::string("screenshot-") + stamp + ".png");
  // A second picture within the same second gets "-2" after the stamp, the next "-3", so an
  // existing file is not overwritten.
  for (int n = 2; std::filesystem::exists(p); ++n)
    p = dir / (std::string("screenshot-") + stamp + "-" + std::to_string(n) + ".png");
  std::string why;
  if (!Screenshot(p.string(), why, true)) {
    Log::Warn("Screenshot failed: {}", why);
    return {};
  }
  return p.string();
}

}  // namespace rr
