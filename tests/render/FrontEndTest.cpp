// The desktop front end's handling of the window's events, fed as SDL events on the offscreen
// driver: minimising suspends and restoring resumes the application, losing the focus halts the
// frame loop (and tells the audio) without touching the time scale, F12 writes a screenshot
// into the data folder, F1 opens the inspector, F11 and Alt+Enter switch fullscreen, and a click on an open drop-down's
// list picks the option under it. Without vsync the frames are capped at the display's rate and never run more than two
// ahead of the GL.
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/engine/presentation/Sprite.hpp"
#include "platform/engine/presentation/Texture.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/Dropdown.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/UiRect.hpp"
#include "platform/render/DesktopFrontEnd.hpp"
#include "platform/render/PngFile.hpp"
#include "support/TestWorld.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace rr::test {
namespace {

class SuspendNotes : public Component {
 public:
  std::vector<bool> notes;
  void OnSuspend(bool s) override { notes.push_back(s); }
  static void Reflect(TypeBuilder<SuspendNotes>&) {}
};

class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TypeRegistry::Instance().Add<SuspendNotes>("SuspendNotes");
    FrontEndOptions fo;
    fo.window.width = 640;
    fo.window.height = 360;
    fo.window.vsync = false;
    std::string why;
    fe = DesktopFrontEnd::Open(t.world(), fo, why);
    ASSERT_NE(fe, nullptr) << why << " (run with SDL_VIDEODRIVER=offscreen)";
    fe->onHalt = [this](bool h) { halts.push_back(h); };
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(fe->Window().Handle());
    SDL_PushEvent(&e);
    ASSERT_TRUE(fe->PumpEvents());
  }
  void KeyPress(SDL_Keycode k, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    ASSERT_TRUE(fe->PumpEvents());
  }
  // A camera looking down at a 2 x 3 x 2 box on a ground of 30 x 30; the box is returned.
  SceneObject* BoxOnGround(float pitch) {
    SceneObject* eye = t.Create("Eye");
    eye->AddComponent<Camera>();
    eye->transform.SetPosition({0, 6, -12});
    eye->transform.SetEuler({pitch, 0, 0});
    SceneObject* ground = t.Create("Ground");
    ground->AddComponent<MeshRenderer>()->shape = MeshShape::Plane;
    ground->transform.SetLocalScale({30, 1, 30});
    SceneObject* box = t.Create("Box");
    box->AddComponent<MeshRenderer>();
    box->transform.SetPosition({0, 1.5f, 0});
    box->transform.SetLocalScale({2, 3, 2});
    t.Step();
    return box;
  }
  std::vector<uint8_t> Picture() {
    Image8 img;
    std::string why;
    EXPECT_TRUE(fe->Capture(img, why)) << why;
    return img.rgba;
  }

  TestWorld t;
  std::unique_ptr<DesktopFrontEnd> fe;
  std::vector<bool> halts;
};

TEST_F(FrontEndTest, MinimisingSuspendsAndLosingTheFocusHalts) {
  SuspendNotes* notes = t.Create("Ads")->AddComponent<SuspendNotes>();
  Clock::SetScale(0.5f);
  Window(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(fe->Halted());
  Window(SDL_WINDOWEVENT_RESTORED);
  EXPECT_FALSE(fe->Halted());
  EXPECT_EQ(notes->notes, (std::vector<bool>{true, false}));
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_TRUE(fe->Halted());
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_FALSE(fe->Halted());
  EXPECT_EQ(notes->notes.size(), 2u);  // focus is not the application's suspend
  EXPECT_EQ(halts, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(Clock::Scale(), 0.5f);  // the game's time scale is its own
  // With pausing off, an unfocused window keeps running.
  fe->SetPauseWhenUnfocused(false);
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_FALSE(fe->Halted());
}

TEST_F(FrontEndTest, FunctionKeysScreenshotAndInspect) {
  t.Step();
  KeyPress(SDLK_F12);
  int shots = 0;
  for (const auto& f : std::filesystem::directory_iterator(t.world().DataDir()))
    if (f.path().filename().string().rfind("screenshot-", 0) == 0 && f.path().extension() == ".png") ++shots;
  EXPECT_EQ(shots, 1);
  EXPECT_EQ(t.log().CountPrefix("Screenshot saved to " + t.world().DataDir()), 1);
  EXPECT_FALSE(fe->InspectorOpen());
  KeyPress(SDLK_F1);
  EXPECT_TRUE(fe->InspectorOpen());
  t.Step(2);  // the inspector draws with the frame
  KeyPress(SDLK_F1);
  EXPECT_FALSE(fe->InspectorOpen());
  // Alt+Enter switches fullscreen like F11, and each switch is told with its new state.
  std::vector<bool> switched;
  fe->onFullscreenSwitched = [&switched](bool on) { switched.push_back(on); };
  EXPECT_FALSE(fe->Window().IsFullscreen());
  KeyPress(SDLK_RETURN, KMOD_LALT);
  EXPECT_TRUE(fe->Window().IsFullscreen());
  KeyPress(SDLK_F11);
  EXPECT_FALSE(fe->Window().IsFullscreen());
  EXPECT_EQ(switched, (std::vector<bool>{true, false}));
  // The front end's keys are its own: the game never sees them.
  t.Step();
  EXPECT_FALSE(t.world().Input().Held("F1"));
  EXPECT_FALSE(t.world().Input().Held("Return"));
}

TEST_F(FrontEndTest, WithoutVsyncFramesAreCappedAndNeverQueueUp) {
  // Opened without vsync and without a target rate: the display's rate stands in, so a menu
  // does not draw thousands of frames a second.
  ASSERT_FALSE(fe->Window().Vsync());
  EXPECT_GT(fe->Window().RefreshRate(), 0);
  EXPECT_EQ(fe->Pacer().Target(), 0);
  EXPECT_EQ(fe->Pacer().Effective(), fe->Window().RefreshRate());
  fe->Pacer().SetTarget(24);  // a rate asked for wins
  EXPECT_EQ(fe->Pacer().Effective(), 24);
  fe->Pacer().SetTarget(0);
  // However fast frames are handed over, the GL never holds more than two unfinished ones.
  for (int i = 0; i < 30; ++i) {
    t.Step();
    EXPECT_LE(fe->Window().FramesInFlight(), GlWindow::kMaxFramesAhead);
  }
}

TEST_F(FrontEndTest, AShaderNameChangedAtRunTimeIsReadAgain) {
  t.Create("Eye")->AddComponent<Camera>();
  MeshRenderer* a = t.Create("A")->AddComponent<MeshRenderer>();
  MeshRenderer* b = t.Create("B")->AddComponent<MeshRenderer>();
  a->EditMaterial()->shader = "standard";
  b->EditMaterial()->shader = "standard";
  t.Step();
  EXPECT_EQ(fe->Scene().Stats().batches, 1);  // two boxes drawn alike
  b->EditMaterial()->shader = "Unlit/Color";
  t.Step();
  EXPECT_EQ(fe->Scene().Stats().batches, 2);
  b->EditMaterial()->shader = "standard";
  t.Step();
  EXPECT_EQ(fe->Scene().Stats().batches, 1);
}

TEST_F(FrontEndTest, AClickOnAnOpenListChoosesTheOption) {
  SceneObject* canvas = t.Create("Canvas");
  canvas->AddComponent<Canvas>();
  SceneObject* o = t.Create("Fps", canvas);
  UiRect* r = o->AddComponent<UiRect>();
  r->sizeDelta = {300, 60};
  o->AddComponent<Image>();
  Dropdown* d = o->AddComponent<Dropdown>();
  d->AddOptions({"30", "60", "120"});
  d->Open();
  t.Step();  // drawn once: the list's rows are known
  // 640 x 360 is a third of 1920 x 1080: the drop-down is 100 x 20 pixels at the centre, the
  // rows below it 20 pixels each. The third row's middle is 60 pixels below the centre.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 320;
  e.button.y = 180 + 60;
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&e);
  ASSERT_TRUE(fe->PumpEvents());
  EXPECT_EQ(d->value, 2);
  EXPECT_FALSE(d->IsOpen());
  t.Step(2);
  EXPECT_FALSE(t.world().Input().Held("MouseLeft"));
  EXPECT_FALSE(d->IsOpen());  // the swallowed release did not reach the drop-down
}

// A UI picture is drawn the right way up: a texture's last row (its top, as files and GL count
// rows from the bottom) shows at the top of the image. A gradient from red (bottom) to blue (top)
// shows blue above red.
TEST_F(FrontEndTest, AUiPictureIsDrawnTheRightWayUp) {
  SceneObject* canvas = t.Create("Canvas");
  canvas->AddComponent<Canvas>();
  SceneObject* o = t.Create("Picture", canvas);
  o->AddComponent<UiRect>()->sizeDelta = {600, 600};
  auto texture = std::make_shared<Texture>();
  texture->pattern = TexturePattern::Gradient;
  texture->colorA = {1, 0, 0, 1};
  texture->colorB = {0, 0, 1, 1};
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = AssetRef<Texture>(texture);
  o->AddComponent<Image>()->SetSprite(AssetRef<Sprite>(sprite));
  t.Step(2);
  const std::string shot = t.world().DataDir() + "/picture.png";
  std::string why;
  ASSERT_TRUE(fe->Screenshot(shot, why)) << why;
  Image8 image;
  ASSERT_TRUE(PngFile::Read(shot, image, why)) << why;
  // The picture is 200 px square in the middle of 640 x 360; rows count from the bottom here too.
  const uint8_t* upper = image.At(320, 180 + 70);
  const uint8_t* lower = image.At(320, 180 - 70);
  EXPECT_GT(upper[2], upper[0]) << "the top of the picture is not its blue top row";
  EXPECT_GT(lower[0], lower[2]) << "the bottom of the picture is not its red bottom row";
}

}  // namespace
}  // namespace rr::test

namespace rr::test {
namespace {

// The quality level: Low draws no shadows, Medium and High a 1024 and a 2048 shadow map; the
// same state drawn again at the same level gives the same picture.
TEST_F(FrontEndTest, QualityLowDrawsNoShadowsAndHighAndMediumDo) {
  BoxOnGround(25);
  auto picture = [&](int level) {
    fe->Scene().SetQualityLevel(level);
    return Picture();
  };
  // High draws a near and a far shadow map, medium one, low none.
  const auto high = picture(2);
  EXPECT_EQ(fe->Scene().Stats().shadowCascades, 2);
  EXPECT_GT(fe->Scene().Stats().shadowMapSize, 0);
  const auto low = picture(0);
  EXPECT_EQ(fe->Scene().Stats().shadowCascades, 0);
  EXPECT_EQ(fe->Scene().Stats().shadowMapSize, 0);
  const auto medium = picture(1);
  EXPECT_EQ(fe->Scene().Stats().shadowCascades, 1);
  EXPECT_LE(fe->Scene().Stats().shadowMapSize, 1024);
  EXPECT_NE(low, high);
  EXPECT_NE(low, medium);
  EXPECT_EQ(picture(2), high);
  EXPECT_EQ(picture(0), low);
}

}  // namespace
}  // namespace rr::test

namespace rr::test {
namespace {

// Shadow maps are drawn only when something in them moved: a still view keeps them (the same
// picture), a moved caster has them drawn again, and once it is back (the far map a frame later)
// the picture is the first one again.
TEST_F(FrontEndTest, AStillViewKeepsItsShadowMapsAndAMovedCasterRedrawsThem) {
  SceneObject* box = BoxOnGround(20);
  fe->Scene().SetQualityLevel(2);
  const auto first = Picture();
  EXPECT_EQ(fe->Scene().Stats().shadowMapsDrawn, 2);
  EXPECT_EQ(Picture(), first);
  EXPECT_EQ(fe->Scene().Stats().shadowMapsDrawn, 0);
  EXPECT_EQ(fe->Scene().Stats().shadowCascades, 2);

  box->transform.SetPosition({1.5f, 1.5f, 0});
  EXPECT_NE(Picture(), first);
  EXPECT_GE(fe->Scene().Stats().shadowMapsDrawn, 1);
  box->transform.SetPosition({0, 1.5f, 0});
  Picture();
  EXPECT_EQ(Picture(), first);
  EXPECT_EQ(Picture(), first);
  EXPECT_EQ(fe->Scene().Stats().shadowMapsDrawn, 0);
  // Drawn afresh (a quality change forgets the maps), the picture is the same.
  fe->Scene().SetQualityLevel(2);
  EXPECT_EQ(Picture(), first);
  EXPECT_EQ(fe->Scene().Stats().shadowMapsDrawn, 2);
}

}  // namespace
}  // namespace rr::test
