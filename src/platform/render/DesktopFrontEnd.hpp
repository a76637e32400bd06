// The desktop front end of a windowed run: the window, the 3D and UI renderers, the inspector
// and SDL's input, wired to one World.
//
// Between frames PumpEvents reads SDL's events: input goes to the world's InputState (see
// SdlInput.hpp and ControlBindings.hpp); F1 opens and closes the inspector, F11 and Alt+Enter
// switch fullscreen, F12 saves a screenshot into the data folder; a click on an open drop-down
// list picks the option under it. Minimising the window suspends the application
// (World::NotifySuspend(true), and false on restore); losing the focus halts the frame loop
// while `pauseWhenUnfocused` is on (the default). Either way `onHalt` tells the audio to pause;
// the game's time scale is never touched. In the frame's render phase the front end draws the
// scene, the world-space canvases, the screen UI and the inspector, then swaps.
//
// Screenshots draw the present state once more into an offscreen framebuffer of the window's
// size: scripted ones and --screenshot without the inspector (the game's own picture), F12 with
// it when it is open (what the developer sees).
#pragma once

#include "platform/render/DrawListRenderer.hpp"
#include "platform/render/FontSet.hpp"
#include "platform/render/FramePacer.hpp"
#include "platform/render/GlWindow.hpp"
#include "platform/render/ProceduralTextures.hpp"
#include "platform/render/SceneRenderer.hpp"
#include "platform/render/SdlInput.hpp"
#include "platform/render/TextureCache.hpp"
#include "platform/render/UiPainter.hpp"

#include <functional>
#include <memory>
#include <string>

struct ImDrawList;

namespace rr {

class World;
class Inspector;
class FrontEndRender;

struct FrontEndOptions {
  WindowOptions window;
  bool pauseWhenUnfocused = true;
  int targetFps = 0;  // 0: as fast as vsync allows (the display's rate when vsync is not working)
};

class DesktopFrontEnd {
 public:
  // Opens the window and everything that draws; null (with the reason) without a display or GL.
  static std::unique_ptr<DesktopFrontEnd> Open(World& world, const FrontEndOptions& options, std::string& why);
  ~DesktopFrontEnd();
  DesktopFrontEnd(const DesktopFrontEnd&) = delete;
  DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

  // Reads the pending events; false once the player has closed the window.
  bool PumpEvents();
  // Minimised, or unfocused with pausing on: no frames should run.
  bool Halted() const { return minimised_ || (options_.pauseWhenUnfocused && !focused_); }
  // Sleeps until an event arrives or `ms` pass.
  void WaitForEvents(int ms);

  // Draws the present state and swaps (the render phase calls it).
  void RenderFrame();
  // Draws the present state into memory (rows from the bottom) / into a PNG file; the game's
  // picture, and the inspector too when asked and open.
  bool Capture(Image8& out, std::string& why, bool withInspector = false);
  bool Screenshot(const std::string& path, std::string& why, bool withInspector = false);
  // F12: what is on screen (the inspector too, when open) as a PNG named after the time in the
  // data folder; empty when it failed.
  std::string SaveScreenshotToDataFolder();

  void ToggleInspector();
  bool InspectorOpen() const;
  void ToggleFullscreen() { window_->ToggleFullscreen(); }
  void Vibrate(float strength, int milliseconds) { input_.Vibrate(strength, milliseconds); }

  GlWindow& Window() { return *window_; }
  SceneRenderer& Scene() { return scene_; }
  FramePacer& Pacer() { return pacer_; }
  const FrontEndOptions& Options() const { return options_; }
  void SetPauseWhenUnfocused(bool on);

  // Called with true when frames stop (minimised or unfocused) and false when they go on.
  std::function<void(bool)> onHalt;
  // Called after the player switched fullscreen with F11 or Alt+Enter, with the new state.
  std::function<void(bool)> onFullscreenSwitched;

 private:
  DesktopFrontEnd(World& world, const FrontEndOptions& options);
  void DrawFrame(bool withInspector);
  void PaintOutsideSafeArea(ImDrawList& list, int width, int height);
  void SyncScreenSize();
  void SetState(bool minimised, bool focused);
  bool RouteDropdownClick(Vec2 screen);
  bool EnsureCaptureTarget(int w, int h);

  World& world_;
  FrontEndOptions options_;
  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<TextureCache> textures_;
  FontSet fonts_;
  SceneRenderer scene_;
  DrawListRenderer drawLists_;
  std::unique_ptr<UiPainter> painter_;
  std::unique_ptr<Inspector> inspector_;
  std::unique_ptr<ImDrawList> uiList_, worldList_;
  SdlInput input_;
  FramePacer pacer_;
  FrontEndRender* system_ = nullptr;
  unsigned captureFbo_ = 0, captureColor_ = 0, captureDepth_ = 0;
  int captureW_ = 0, captureH_ = 0;
  bool minimised_ = false, focused_ = true, quit_ = false;
  bool swallowRelease_ = false;
  uint64_t frames_ = 0;
  int screenW_ = 0, screenH_ = 0;
};

}  // namespace rr
