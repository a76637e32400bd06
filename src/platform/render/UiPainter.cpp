/*
 * Walks a canvas's object tree and turns images, text, sliders, drop-downs and effects into Dear
 * ImGui draw commands, flipping y on the way because canvas rectangles count up and draw lists
 * count down. PaintScreen and PaintWorldCanvas are the two entries: both set the full clip, push
 * the font atlas, run PaintTree from the canvas root and then draw the drop-down lists the walk
 * queued in deferred_. PaintTree derives each child's frame from its parent's, so draw order is
 * tree order. openLists_ is rebuilt by PaintScreen alone and stays readable until its next call.
 */
#include "platform/render/UiPainter.hpp"

#include "platform/engine/core/Screen.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/Sprite.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/Dropdown.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/ScrollView.hpp"
#include "platform/engine/ui/Slider.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/TextField.hpp"
#include "platform/engine/ui/UiParticleEmitter.hpp"
#include "platform/engine/ui/UiShineEffect.hpp"
#include "platform/render/FontSet.hpp"
#include "platform/render/TextLayout.hpp"
#include "platform/render/TextureCache.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace rr {

namespace {

ImU32 Col(Color c, float alpha = 1) {
  // Clamping before scaling keeps an overbright channel from spilling into its neighbour's bits in
  // the packed colour: 1.2 gives 255, and 0.5 gives 128 after rounding.
  auto b = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

ImTextureID Tex(unsigned gl) { return reinterpret_cast<ImTextureID>(intptr_t(gl)); }

// Canvas rectangle (y up) to list corners (y down).
struct Box {
  ImVec2 min, max;
};

}  // namespace

// The list coordinates of canvas point (x, y).
static ImVec2 ToList(float x, float y, float scale, float height) { return {x * scale, height - y * scale}; }

// The flip swaps the vertical edges, so yMax becomes the top of the box. With scale 2 and height
// 100, a rectangle at (10, 5) sized 20 by 15 gives min (20, 60) and max (60, 90).
static Box ToBox(const Rect& r, float scale, float height) {
  ImVec2 a = ToList(r.x, r.yMax(), scale, height), b = ToList(r.xMax(), r.y, scale, height);
  return {a, b};
}

UiPainter::UiPainter(FontSet& fonts, TextureCache& textures)
    : fonts_(fonts), textures_(textures), shared_(std::make_unique<ImDrawListSharedData>()) {
  ImFontAtlas& atlas = fonts.Atlas();
  // Lists built on this shared data take their font, white pixel and line UVs from here, so these
  // must belong to the same atlas that the paint methods push as the texture.
  shared_->Font = fonts.Regular();
  shared_->FontSize = FontSet::kGlyphPixels;
  shared_->TexUvWhitePixel = atlas.TexUvWhitePixel;
  shared_->TexUvLines = atlas.TexUvLines;
  shared_->CurveTessellationTol = 1.25f;
  shared_->SetCircleTessellationMaxError(0.3f);
  shared_->InitialFlags =
      ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
}

UiPainter::~UiPainter() = default;

Color UiPainter::TintFor(const SceneObject& o, const Component& graphic, bool& isButton, bool& hovered,
                         bool& pressed) const {
  // The flags are cleared first so that callers can read them after every return. The first
  // enabled button that targets this graphic decides the tint, and hover and press count only
  // while it is interactable. With no such button the result is white, which leaves the graphic's
  // own colour unchanged in Times.
  isButton = hovered = pressed = false;
  // A button tints its target graphic: its own by default, or one it names (often a child's).
  for (const SceneObject* p = &o; p; p = p->Parent()) {
    for (Button* b : p->GetComponents<Button>()) {
      if (!b->Enabled()) continue;  // a switched-off button tints nothing
      if (b->TargetGraphic() != &graphic) continue;
      isButton = true;
      hovered = b->IsInteractable() && b->IsHovered();
      pressed = b->IsInteractable() && b->IsPressed();
      return b->CurrentTint();
    }
    if (p != &o) break;  // the object itself and its parent only
  }
  return Color::White();
}

void UiPainter::PaintImage(const Image& img, const Rect& r0, const Map& m, ImDrawList& list) {
  bool isButton, hovered, pressed;
  Color c = Times(img.color, TintFor(img.Owner(), img, isButton, hovered, pressed));
  // An empty rectangle has to stop here, since the aspect and radial steps below divide by its
  // width and height.
  if (c.a <= 0.001f || r0.IsEmpty()) return;
  Rect r = r0;
  if (pressed) {
    // Pushed in: a little smaller.
    float dx = r.width * 0.03f, dy = r.height * 0.03f;
    // Taking 3% off each side keeps the centre in place: 100 by 40 at the origin becomes 94 by
    // 37.6 at (3, 1.2).
    r = {r.x + dx, r.y + dy, r.width - 2 * dx, r.height - 2 * dy};
  }
  const Sprite* sprite = img.sprite.Get();
  unsigned tex = 0;
  float aspect = 1;
  if (sprite) {
    tex = textures_.Get(sprite->texture.Shared());
    // A texture size of 0 counts as 1, so the aspect is never zero and never divides by zero.
    if (const Texture* t = sprite->texture.Get()) aspect = float(std::max(1, t->width)) / float(std::max(1, t->height));
  }
  if (sprite && img.preserveAspect) {
    float w = r.width, h = r.height;
    // The side that is too long for the sprite is cut and the result centred: a square sprite in a
    // 200 by 100 rectangle has 2 > 1, so w becomes 100 and the picture starts 50 units in.
    if (w / h > aspect) w = h * aspect;
    else h = w / aspect;
    r = {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
  }
  const float fill = img.ShownFill();
  if (img.fillMethod != FillMethod::None && fill <= 0) return;
  // UVs: textures count rows from the bottom, the list from the top.
  float u0 = 0, u1 = 1, v0 = 0, v1 = 1;  // over the canvas rect, v up
  Rect shown = r;
  // The rectangle and the UVs are cut by the same share, so the picture is uncovered rather than
  // squeezed. With width 200 and fill 0.25, origin 1 keeps the right 50 units with u from 0.75 to
  // 1, and other origins keep the left 50 with u from 0 to 0.25.
  if (img.fillMethod == FillMethod::Horizontal && fill < 1) {
    if (img.fillOrigin == 1) shown = {r.xMax() - r.width * fill, r.y, r.width * fill, r.height}, u0 = 1 - fill;
    else shown = {r.x, r.y, r.width * fill, r.height}, u1 = fill;
  } else if (img.fillMethod == FillMethod::Vertical && fill < 1) {
    if (img.fillOrigin == 1) shown = {r.x, r.yMax() - r.height * fill, r.width, r.height * fill}, v0 = 1 - fill;
    else shown = {r.x, r.y, r.width, r.height * fill}, v1 = fill;
  }
  Box b = ToBox(shown, m.scale, m.height);
  ImU32 col = Col(c);
  if (img.fillMethod == FillMethod::Radial && fill < 1) {
    // A fan from the centre: starting at the top (origin 0), right (1), bottom (2) or left (3).
    Box full = ToBox(r, m.scale, m.height);
    ImVec2 ctr{(full.min.x + full.max.x) * 0.5f, (full.min.y + full.max.y) * 0.5f};
    float hw = (full.max.x - full.min.x) * 0.5f, hh = (full.max.y - full.min.y) * 0.5f;
    float start = -kPi / 2 + float(std::clamp(img.fillOrigin, 0, 3)) * kPi / 2;  // list space, y down
    // Angles grow clockwise when y points down, so a clockwise fill has a positive sweep. A fill
    // of 0.25 from the top runs from -90 to 0 degrees and covers the upper right quarter.
    float sweep = fill * 2 * kPi * (img.clockwise ? 1.0f : -1.0f);
    const int segs = std::max(4, int(64 * fill));
    list.PushTextureID(sprite ? Tex(tex) : list._Data->Font->ContainerAtlas->TexID);
    // The reservation must match the writes below exactly: the centre, segs + 1 rim points and
    // three indices per triangle. A fill of 0.5 gives 32 segments, so 34 vertices and 96 indices.
    list.PrimReserve(segs * 3, segs + 2);
    // Read after PrimReserve, which can start a new vertex offset and reset the running index when
    // 16-bit indices would overflow.
    ImDrawIdx base = ImDrawIdx(list._VtxCurrentIdx);
    ImVec2 white = list._Data->TexUvWhitePixel;
    auto uvOf = [&](ImVec2 p) {
      // Without a sprite the font atlas is bound, and its white pixel leaves the vertex colour as
      // it is.
      if (!sprite) return white;
      return ImVec2((p.x - full.min.x) / (full.max.x - full.min.x), (full.max.y - p.y) / (full.max.y - full.min.y));
    };
    list.PrimWriteVtx(ctr, uvOf(ctr), col);
    for (int i = 0; i <= segs; ++i) {
      float a = start + sweep * float(i) / float(segs);
      float dx = std::cos(a), dy = std::sin(a);
      // Where the ray from the centre leaves the rectangle.
      float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : FLT_MAX,
                         std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : FLT_MAX);
      // The nearer edge wins: half sizes 50 and 20 at 45 degrees give the smaller of 70.7 and
      // 28.3, which puts the point 20 right and 20 down from the centre, on the bottom edge.
      // FLT_MAX takes an edge nearly parallel to the ray out of the choice.
      ImVec2 p{ctr.x + dx * t, ctr.y + dy * t};
      list.PrimWriteVtx(p, uvOf(p), col);
    }
    for (int i = 0; i < segs; ++i)
      list.PrimWriteIdx(base), list.PrimWriteIdx(ImDrawIdx(base + 1 + i)), list.PrimWriteIdx(ImDrawIdx(base + 2 + i));
    list.PopTextureID();
    return;
  }
  const float turn = img.Owner().transform.LocalEuler().z;  // degrees, counter-clockwise on screen
  // The remainder folds full turns away, so 360 or 720 degrees take the plain path below.
  if (sprite && std::fabs(std::remainder(turn, 360.0f)) > 0.01f) {
    // A turned sprite (a map arrow): its corners turned about the box's centre. List rows count
    // down, so a counter-clockwise turn on screen is a clockwise one here.
    const float a = -turn * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    const ImVec2 mid{(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f};
    auto at = [&](float x, float y) {
      // A turn of 90 gives cs 0 and sn -1, so a point 10 to the right of the middle lands 10 above
      // it on screen.
      const float dx = x - mid.x, dy = y - mid.y;
      return ImVec2(mid.x + dx * cs - dy * sn, mid.y + dx * sn + dy * cs);
    };
    list.AddImageQuad(Tex(tex), at(b.min.x, b.min.y), at(b.max.x, b.min.y), at(b.max.x, b.max.y), at(b.min.x, b.max.y),
                      ImVec2(u0, v1), ImVec2(u1, v1), ImVec2(u1, v0), ImVec2(u0, v0), col);
  } else if (sprite) {
    // Texture rows count from the bottom, so the top of the box shows the top share (v1).
    list.AddImage(Tex(tex), b.min, b.max, ImVec2(u0, v1), ImVec2(u1, v0), col);
  } else if (isButton) {
    float h = b.max.y - b.min.y;
    // The radius is 22% of the height but at most 18 canvas units: at scale 1 a box 50 high gets
    // 11 and one 100 high gets 18.
    float round = std::min(h * 0.22f, 18.0f * m.scale);
    list.AddRectFilled(b.min, b.max, col, round);
    // Bevel: a lighter top and a darker lip at the bottom.
    ImVec2 mid{b.max.x, b.min.y + h * 0.5f};
    // The overlays scale their alpha with c.a, so the bevel fades together with the button.
    list.AddRectFilled(b.min, mid, IM_COL32(255, 255, 255, int(38 * c.a)), round, ImDrawFlags_RoundCornersTop);
    list.AddRectFilled(ImVec2(b.min.x, b.max.y - h * 0.1f), b.max, IM_COL32(0, 0, 0, int(50 * c.a)), round,
                       ImDrawFlags_RoundCornersBottom);
    if (hovered) list.AddRectFilled(b.min, b.max, IM_COL32(255, 255, 255, int(30 * c.a)), round);
  } else {
    list.AddRectFilled(b.min, b.max, col);
  }
}

void UiPainter::PaintText(const Text& t, const Rect& r, float unitScale, const Map& m, ImDrawList& list) {
  bool isButton, hovered, pressed;
  Color tint = TintFor(t.Owner(), t, isButton, hovered, pressed);
  Color base = Times(t.color, tint);
  if (base.a <= 0.001f || t.text.empty()) return;
  std::vector<TextRun> runs =
      t.richText ? RichText::Parse(t.text, base) : std::vector<TextRun>{{t.text, base, false, false}};
  for (TextRun& run : runs) {
    run.color.a = std::min(run.color.a, 1.0f) * (t.richText ? base.a : 1.0f);
    // The component's bold adds to the runs and never takes away a run's own bold.
    if (t.bold) run.bold = true;
  }
  // A font size of 24 in a frame scaled by 0.5 on a map of scale 2 comes to 24 list units. The max
  // keeps a zero or negative font size at 1.
  const float px = float(std::max(1, t.fontSize)) * unitScale * m.scale;  // list units
  if (px < 1.5f) return;
  ImFont* regular = fonts_.Regular();
  ImFont* bold = fonts_.Bold();
  // Wrapping is decided with the same font and size that AddText uses below, so the measured
  // widths match the drawn ones.
  auto measure = [&](std::string_view s, bool b) {
    ImFont* f = b ? bold : regular;
    return f->CalcTextSizeA(px, FLT_MAX, 0, s.data(), s.data() + s.size()).x;
  };
  Box box = ToBox(r, m.scale, m.height);
  float bw = box.max.x - box.min.x, bh = box.max.y - box.min.y;
  TextBlock block = TextLayout::Lay(runs, px, bw, bh, t.alignment, true, measure);
  const float shadow = std::max(1.0f, px * 0.055f);
  for (const LaidPiece& p : block.pieces) {
    ImFont* f = p.bold ? bold : regular;
    ImVec2 at{box.min.x + p.x, box.min.y + p.y};
    // Noted before the shadow is added, so that the slant below moves shadow and glyphs together.
    int first = list.VtxBuffer.Size;
    if (p.color.a > 0.05f)
      list.AddText(f, px, ImVec2(at.x + shadow * 0.6f, at.y + shadow), IM_COL32(0, 0, 0, int(110 * p.color.a)),
                   p.text.c_str());
    list.AddText(f, px, at, Col(p.color), p.text.c_str());
    if (p.italic) {
      // Slant the glyphs about the line's baseline.
      float baseline = at.y + px * 0.8f;
      // Vertices above the baseline move right and those below it move left. At px 20 the top of
      // the piece is 16 above the baseline and shifts by 3.2.
      for (int i = first; i < list.VtxBuffer.Size; ++i)
        list.VtxBuffer[i].pos.x += (baseline - list.VtxBuffer[i].pos.y) * 0.2f;
    }
  }
}

void UiPainter::PaintOpenList(const Dropdown& d, const Rect& r, float unitScale, const Map& m, ImDrawList& list,
                              bool screen) {
  OpenList open;
  open.dropdown = const_cast<Dropdown*>(&d);
  const float rowH = r.height;
  const float px = rowH * 0.45f * m.scale;
  for (size_t i = 0; i < d.options.size(); ++i) {
    // Rows hang below the closed box: with r.y at 100 and a height of 30, row 0 has its bottom
    // edge at 70 and row 1 at 40.
    Rect row{r.x, r.y - rowH * float(i + 1), r.width, rowH};
    Box b = ToBox(row, m.scale, m.height);
    // `pointer` is in screen pixels (y up) and the screen map is pixels (y down).
    bool hot = screen && row.Contains({pointer.x / m.scale, pointer.y / m.scale});
    bool chosen = int(i) == d.value;
    // Hover wins over the chosen colour when a row is both.
    list.AddRectFilled(b.min, b.max,
                       hot      ? IM_COL32(255, 214, 64, 255)
                       : chosen ? IM_COL32(235, 235, 240, 255)
                                : IM_COL32(250, 250, 252, 255));
    list.AddLine(ImVec2(b.min.x, b.max.y), b.max, IM_COL32(0, 0, 0, 40));
    ImVec2 ts = fonts_.Regular()->CalcTextSizeA(px, FLT_MAX, 0, d.options[i].text.c_str());
    list.AddText(fonts_.Regular(), px, ImVec2(b.min.x + px * 0.6f, (b.min.y + b.max.y - ts.y) * 0.5f),
                 IM_COL32(30, 30, 35, 255), d.options[i].text.c_str());
    // One rectangle is pushed per row in order, so index i here is option i of the drop-down. The
    // y axis stays upward, so scaling alone is enough and no flip is needed.
    if (screen) open.options.push_back({row.x * m.scale, row.y * m.scale, row.width * m.scale, row.height * m.scale});
  }
  (void)unitScale;
  Box all =
      ToBox({r.x, r.y - rowH * float(d.options.size()), r.width, rowH * float(d.options.size())}, m.scale, m.height);
  list.AddRect(all.min, all.max, IM_COL32(0, 0, 0, 90), 0, 0, 2);
  if (screen) openLists_.push_back(std::move(open));
}

void UiPainter::PaintTree(const SceneObject& o, const UiFrame& frame, const Map& m, ImDrawList& list, bool screen) {
  const Rect r = frame.CanvasRect();
  const float unitScale = frame.scale.y;
  bool hasGraphic = false;
  // Graphics get a pass of their own so that the effects of the next loop lie over them whatever
  // the component order. hasGraphic is set even when the graphic turned out fully transparent, so
  // such a slider still gets no default look.
  for (const auto& c : o.Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (const auto* img = dynamic_cast<const Image*>(c.get())) PaintImage(*img, r, m, list), hasGraphic = true;
    else if (const auto* txt = dynamic_cast<const Text*>(c.get()))
      PaintText(*txt, r, unitScale, m, list), hasGraphic = true;
  }
  for (const auto& c : o.Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (const auto* shine = dynamic_cast<const UiShineEffect*>(c.get()); shine && shine->IsSweeping()) {
      Box b = ToBox(r, m.scale, m.height);
      float w = (b.max.x - b.min.x) * shine->width, h = b.max.y - b.min.y;
      float slant = std::tan(shine->angle * kDeg2Rad) * h;
      // The travel starts and ends with the band just outside the box. For a box from 0 to 100
      // with w 20 and slant 10, x goes from -30 at position 0, where the top right corner touches
      // 0, to 130 at position 1.
      float x = b.min.x - w - slant + (b.max.x - b.min.x + 2 * w + 2 * slant) * shine->Position();
      list.PushClipRect(b.min, b.max, true);
      // The corners run clockwise on screen, as Dear ImGui's anti-aliased convex fill expects.
      ImVec2 q[4] = {{x + slant, b.min.y}, {x + slant + w, b.min.y}, {x + w, b.max.y}, {x, b.max.y}};
      list.AddConvexPolyFilled(q, 4, Col(shine->color));
      list.PopClipRect();
    } else if (const auto* field = dynamic_cast<const TextField*>(c.get()); field && field->IsFocused()) {
      // The caret shows for the first 0.55 of each second.
      if (std::fmod(Clock::RealTime(), 1.0) < 0.55) {
        const Text* label = field->label.Get();
        Rect lr = label ? UiRect::CanvasRectOf(label->Owner()) : r;
        Box b = ToBox(lr, m.scale, m.height);
        float px = label ? float(label->fontSize) * unitScale * m.scale : (b.max.y - b.min.y) * 0.5f;
        float tw = label ? fonts_.Regular()->CalcTextSizeA(px, FLT_MAX, 0, label->ShownText().c_str()).x : 0;
        // The caret stands 2 units after the text. In a box from 0 to 200 with text 60 wide,
        // centred text puts it at 132 and text from the left edge at 62.
        float cx = label && (int(label->alignment) % 3) == 1 ? (b.min.x + b.max.x + tw) * 0.5f + 2 : b.min.x + tw + 2;
        float cy = (b.min.y + b.max.y) * 0.5f;
        list.AddLine(ImVec2(cx, cy - px * 0.5f), ImVec2(cx, cy + px * 0.5f), Col(label ? label->color : Color::Black()),
                     std::max(1.5f, px * 0.06f));
      }
    } else if (const auto* emitter = dynamic_cast<const UiParticleEmitter*>(c.get())) {
      unsigned tex =
          emitter->sprite ? textures_.Get(emitter->sprite->texture.Shared()) : textures_.Get(BuiltinTexture::Particle);
      for (const Particle& p : emitter->Particles()) {
        float hs = p.size * 0.5f;
        // A particle's position is its centre and is read as a canvas point, not as an offset from
        // this object's rectangle.
        Box b = ToBox({p.position.x - hs, p.position.y - hs, p.size, p.size}, m.scale, m.height);
        list.AddImage(Tex(tex), b.min, b.max, ImVec2(0, 1), ImVec2(1, 0), Col(p.color));
      }
    }
  }
  // A slider without graphics of its own still shows where it stands.
  if (const Slider* s = o.GetComponent<Slider>();
      s && s->IsActiveAndEnabled() && !hasGraphic && o.transform.ChildCount() == 0) {
    Box b = ToBox(r, m.scale, m.height);
    // The track is 28% of the height but at least 4 list units, so it stays visible on a thin
    // slider.
    float h = b.max.y - b.min.y, cy = (b.min.y + b.max.y) * 0.5f, th = std::max(4.0f, h * 0.28f);
    float f = s->Fraction();
    bool vertical = s->direction == SliderDirection::BottomToTop || s->direction == SliderDirection::TopToBottom;
    if (!vertical) {
      if (s->direction == SliderDirection::RightToLeft) f = 1 - f;
      float kx = b.min.x + (b.max.x - b.min.x) * f;
      list.AddRectFilled(ImVec2(b.min.x, cy - th * 0.5f), ImVec2(b.max.x, cy + th * 0.5f), IM_COL32(30, 34, 44, 200),
                         th * 0.5f);
      list.AddRectFilled(ImVec2(b.min.x, cy - th * 0.5f), ImVec2(kx, cy + th * 0.5f), IM_COL32(255, 196, 40, 255),
                         th * 0.5f);
      list.AddCircleFilled(ImVec2(kx, cy), h * 0.42f,
                           s->IsInteractable() ? IM_COL32(255, 255, 255, 255) : IM_COL32(170, 170, 170, 255));
      list.AddCircle(ImVec2(kx, cy), h * 0.42f, IM_COL32(0, 0, 0, 70), 0, 2);
    } else {
      if (s->direction == SliderDirection::TopToBottom) f = 1 - f;
      float cx = (b.min.x + b.max.x) * 0.5f, tw = std::max(4.0f, (b.max.x - b.min.x) * 0.28f);
      // Measured up from the bottom because list y grows downward: BottomToTop at 0.25 in a box
      // from 0 to 200 puts the knob at 150.
      float ky = b.max.y - (b.max.y - b.min.y) * f;
      list.AddRectFilled(ImVec2(cx - tw * 0.5f, b.min.y), ImVec2(cx + tw * 0.5f, b.max.y), IM_COL32(30, 34, 44, 200),
                         tw * 0.5f);
      list.AddRectFilled(ImVec2(cx - tw * 0.5f, ky), ImVec2(cx + tw * 0.5f, b.max.y), IM_COL32(255, 196, 40, 255),
                         tw * 0.5f);
      list.AddCircleFilled(ImVec2(cx, ky), (b.max.x - b.min.x) * 0.42f, IM_COL32(255, 255, 255, 255));
    }
  }
  // Only queued here. Drawing it after the whole canvas puts the list above later siblings and
  // outside the clip of an enclosing scroll view.
  if (const Dropdown* d = o.GetComponent<Dropdown>();
      d && d->IsActiveAndEnabled() && d->IsOpen() && !d->options.empty())
    deferred_.push_back({d, r, unitScale, m, screen});

  bool clipped = false;
  if (const ScrollView* sv = o.GetComponent<ScrollView>(); sv && sv->IsActiveAndEnabled()) {
    Box b = ToBox(UiRect::CanvasRectOf(sv->ViewportObject()), m.scale, m.height);
    // Pushed after the object's own graphics, so only the children are clipped. Intersecting with
    // the current clip keeps a nested scroll view inside the outer one, and the pop after the
    // children must match this push.
    list.PushClipRect(b.min, b.max, true);
    clipped = true;
  }
  // An inactive child takes its whole subtree out of the painting.
  for (const SceneObject* child : o.transform.Children())
    if (child->ActiveInHierarchy()) PaintTree(*child, UiRect::ChildFrame(frame, *child), m, list, screen);
  if (clipped) list.PopClipRect();
}

void UiPainter::PaintScreen(World& world, ImDrawList& list, int width, int height) {
  // Rectangles from the last call go first, so a list that has since closed leaves nothing behind
  // to click.
  openLists_.clear();
  shared_->ClipRectFullscreen = ImVec4(0, 0, float(width), float(height));
  std::vector<Canvas*> canvases;
  // Nested canvases are left out because PaintTree reaches them as ordinary children of their root
  // and would otherwise draw them twice.
  for (Canvas* c : world.FindObjectsOfType<Canvas>())
    if (c->IsActiveAndEnabled() && c->IsScreenSpace() && Canvas::RootOf(c->Owner()) == c) canvases.push_back(c);
  // The stable sort keeps canvases of equal order in the order they were found, so overlapping
  // ones do not swap between frames.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->order < b->order; });
  list.PushClipRect(ImVec2(0, 0), ImVec2(float(width), float(height)));
  // Plain shapes and text both sample the atlas, so it must be the current texture whenever no
  // image is being drawn.
  list.PushTextureID(fonts_.Atlas().TexID);
  for (Canvas* c : canvases) {
    // Cleared for each canvas, so an open list covers its own canvas but stays under canvases of
    // higher order.
    deferred_.clear();
    Map m{c->ScaleFactor(), float(height)};
    PaintTree(c->Owner(), UiRect::RootFrame(*c), m, list, true);
    for (const Deferred& d : deferred_) PaintOpenList(*d.dropdown, d.rect, d.unitScale, d.map, list, d.screen);
  }
  deferred_.clear();
  list.PopTextureID();
  list.PopClipRect();
}

void UiPainter::PaintWorldCanvas(const Canvas& c, ImDrawList& list, Mat4& toLocal) {
  Rect root = c.RootRect();
  Vec2 pivot{0.5f, 0.5f};
  if (const UiRect* r = c.Owner().GetComponent<UiRect>()) pivot = r->pivot;
  // List (x, y down) -> local (x - pivot offset, height - y - pivot offset, 0).
  toLocal = Mat4::Identity();
  // Negating y turns the list's downward axis up again, and the translation puts the pivot at the
  // local origin. For a 200 by 100 canvas with pivot (0.5, 0.5), list point (0, 0) maps to (-100,
  // 50) and (200, 100) to (100, -50).
  toLocal.m[5] = -1;
  toLocal.m[12] = -root.width * pivot.x;
  toLocal.m[13] = root.height - root.height * pivot.y;
  // PaintScreen writes the same shared field, so each entry sets its own value before painting.
  // The huge bounds let content reach past the canvas edge.
  shared_->ClipRectFullscreen = ImVec4(-1e5f, -1e5f, 1e5f, 1e5f);
  list.PushClipRect(ImVec2(-1e5f, -1e5f), ImVec2(1e5f, 1e5f));
  list.PushTextureID(fonts_.Atlas().TexID);
  deferred_.clear();
  Map m{1, root.height};
  // Passing false for screen turns off row hover and leaves openLists_ as PaintScreen built it.
  PaintTree(c.Owner(), UiRect::RootFrame(c), m, list, false);
  for (const Deferred& d : deferred_) PaintOpenList(*d.dropdown, d.rect, d.unitScale, d.map, list, false);
  // The entries hold raw drop-down pointers, so none are kept once painting ends.
  deferred_.clear();
  list.PopTextureID();
  list.PopClipRect();
}

}  // namespace rr
