// Paints the UI model with Dear ImGui draw lists: screen-space canvases in framebuffer pixels
// (origin top-left) for the overlay, world-space canvases in their own units for the scene.
//
// What is drawn, in the model's draw order (canvases by order, then scene order; inside a
// canvas parents before children, later siblings on top):
//   Image     its sprite (or a plain colour) tinted by its colour, cut by its fill (horizontal,
//             vertical, radial), the aspect kept when asked; a button's target graphic is
//             tinted by the button's state, rounded and bevelled when it is a plain colour,
//             brightened while hovered and pushed in while pressed.
//   Text      rich-text runs (colour, bold, italic) in DejaVu Sans, wrapped and aligned in its
//             rectangle, with a soft drop shadow so it reads over the scene.
//   Slider    its child graphics; a slider without any gets a track, a fill and a knob.
//   Dropdown  its caption; while open, its option list below it, topmost, the hovered row lit.
//   TextField its label or placeholder; a blinking caret while focused.
//   ScrollView its content clipped to its viewport.
//   UiParticleEmitter  its particles (sprite or soft spot); UiShineEffect the sweeping band.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Rect.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/ui/UiRect.hpp"

#include <memory>
#include <vector>

struct ImDrawList;
struct ImDrawListSharedData;
struct ImFont;

namespace rr {

class World;
class Canvas;
class Component;
class Dropdown;
class FontSet;
class Image;
class Text;
class TextureCache;
class SceneObject;

class UiPainter {
 public:
  UiPainter(FontSet& fonts, TextureCache& textures);
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  ImDrawListSharedData& Shared() { return *shared_; }

  // Every screen-space canvas, into a list over a framebuffer of the given size.
  void PaintScreen(World& world, ImDrawList& list, int width, int height);
  // One world-space canvas, in canvas units with the origin at its rectangle's top-left, y
  // down; `toLocal` receives the matrix from those units to the canvas object's local space.
  void PaintWorldCanvas(const Canvas& canvas, ImDrawList& list, Mat4& toLocal);

  // The open drop-down lists as last painted, option rectangles in screen pixels (origin
  // bottom-left), so the front end can route a click on an option to Dropdown::Choose.
  struct OpenList {
    Ref<Dropdown> dropdown;
    std::vector<Rect> options;
  };
  const std::vector<OpenList>& OpenLists() const { return openLists_; }
  // Pointer position (screen pixels, origin bottom-left), for hover highlights of open lists.
  Vec2 pointer{-1, -1};

 private:
  struct Map {
    float scale = 1;   // list units per canvas unit
    float height = 0;  // list height in list units (y flips)
  };
  void PaintTree(const SceneObject& o, const UiFrame& frame, const Map& m, ImDrawList& list, bool screen);
  void PaintImage(const Image& img, const Rect& r, const Map& m, ImDrawList& list);
  void PaintText(const Text& t, const Rect& r, float unitScale, const Map& m, ImDrawList& list);
  void PaintOpenList(const Dropdown& d, const Rect& r, float unitScale, const Map& m, ImDrawList& list, bool screen);
  Color TintFor(const SceneObject& o, const Component& graphic, bool& isButton, bool& hovered, bool& pressed) const;

  FontSet& fonts_;
  TextureCache& textures_;
  std::unique_ptr<ImDrawListSharedData> shared_;
  std::vector<OpenList> openLists_;
  struct Deferred {
    const Dropdown* dropdown;
    Rect rect;
    float unitScale;
    Map map;
    bool screen;
  };
  std::vector<Deferred> deferred_;
};

}  // namespace rr
