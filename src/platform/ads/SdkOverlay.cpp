#include "platform/ads/SdkOverlay.hpp"

#include "platform/ads/AdMobSdk.hpp"
#include "platform/ads/BannerView.hpp"
#include "platform/ads/ConsentService.hpp"
#include "platform/ads/MaxSdk.hpp"
#include "platform/ads/SdkQueue.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/UiRect.hpp"
#include "platform/services/Application.hpp"

#include <cmath>
#include <set>

namespace rr {

namespace {

// Canvas units per dp: the canvas is 1080 units high, a landscape phone 360 to 540 dp.
constexpr float kUnitsPerDp = 2.0f;
constexpr int kTopmost = 30000;

// Anchor (and pivot) of a position name: the column and row of the screen it sits in.
Vec2 AnchorOf(std::string_view position) {
  // Starts in the centre, and each matching part moves one axis: "TopRight" gives {1, 1},
  // "CenterLeft" gives {0, 0.5}, and "Centered" matches nothing and stays at {0.5, 0.5}.
  float x = 0.5f, y = 0.5f;
  if (position.starts_with("Top")) y = 1;
  if (position.starts_with("Bottom")) y = 0;
  if (position.ends_with("Left")) x = 0;
  if (position.ends_with("Right")) x = 1;
  return {x, y};
}

UiRect& RectOf(SceneObject& o) {
  if (auto* r = o.GetComponent<UiRect>()) return *r;
  return *o.AddComponent<UiRect>();
}

// Stretches the object over its parent; sizeDelta is added to the stretched size, so zero means
// the same size.
void Fill(SceneObject& o) {
  UiRect& r = RectOf(o);
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.sizeDelta = {0, 0};
}

// Finds or creates the named text child. `size` counts only on creation; later calls just return
// the text for a new caption or colour. Labels take no taps, leaving them to the button or layer
// beneath.
Text& Label(SceneObject& parent, const std::string& name, int size) {
  SceneObject* o = nullptr;
  for (SceneObject* c : parent.transform.Children())
    if (c->Name() == name) o = c;
  if (!o) {
    o = World::Current().CreateObject(name, &parent);
    Fill(*o);
    Text* t = o->AddComponent<Text>();
    t->fontSize = size;
    t->bold = true;
    t->raycastTarget = false;
  }
  return *o->GetComponent<Text>();
}

void SetShown(SceneObject& o, bool shown) {
  if (o.ActiveSelf() != shown) o.SetActive(shown);
}

}  // namespace

SdkOverlay& SdkOverlay::Of(World& world) {
  if (auto* o = world.GetSystem<SdkOverlay>()) return *o;
  auto owned = std::unique_ptr<SdkOverlay>(new SdkOverlay(world));
  // Taken before the move, which leaves `owned` empty; the world owns the overlay from then on.
  SdkOverlay* o = owned.get();
  world.AddSystem(std::move(owned));
  return *o;
}

SceneObject* SdkOverlay::Root() {
  if (root_) return root_.Get();
  SceneObject* r = world_.CreateObject("AdSdk");
  r->KeepAcrossScenes();
  Canvas* c = r->AddComponent<Canvas>();
  c->order = kTopmost;
  c->followsUiScale = false;  // an ad is its network's size, not the game's UI
  root_ = r;
  return r;
}

// Creates a new button on each call, unlike Child and Label, so it is called only while the form
// is being built.
SceneObject* SdkOverlay::MakeButton(SceneObject& parent, const std::string& name, const std::string& caption,
                                    Vec2 position, Color color, std::function<void()> onClick) {
  SceneObject* o = world_.CreateObject(name, &parent);
  UiRect& r = *o->AddComponent<UiRect>();
  r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
  r.anchoredPosition = position;
  r.sizeDelta = {420, 110};
  o->AddComponent<Image>()->color = color;
  o->AddComponent<rr::Button>()->onClick.AddListener(std::move(onClick));
  Label(*o, "Caption", 44).text = caption;
  return o;
}

void SdkOverlay::SyncConsent() {
  const bool open = ConsentService::FormOpen();
  // The form is built at its first opening; afterwards only its visibility follows FormOpen.
  if (!open && !consent_) return;
  if (!consent_) {
    SceneObject* form = Child("Consent");
    consent_ = form;
    Fill(*form);
    // The backdrop takes every tap, so nothing under the form reacts while it is open.
    form->AddComponent<Image>()->color = Color(0, 0, 0, 0.6f);
    SceneObject* card = world_.CreateObject("Card", form);
    UiRect& r = *card->AddComponent<UiRect>();
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
    r.sizeDelta = {1100, 640};
    card->AddComponent<Image>()->color = Color(0.96f, 0.96f, 0.96f, 1);
    Text& title = Label(*card, "Title", 60);
    RectOf(title.Owner()).anchoredPosition = {0, 220};
    title.text = "Your privacy";
    title.color = Color::Black();
    Text& body = Label(*card, "Body", 34);
    body.bold = false;
    body.color = Color(0.15f, 0.15f, 0.15f, 1);
    RectOf(body.Owner()).anchoredPosition = {0, 60};
    // Measured against the stretched card: 1100 - 120 by 640 - 360 leaves 980 by 280 for the text.
    RectOf(body.Owner()).sizeDelta = {-120, -360};
    body.text =
        "This game and its ad partners use data from your device to show and measure ads.\n"
        "(A stand-in of the consent form: nothing is collected or kept.)";
    MakeButton(*card, "AcceptButton", "Accept", {230, -210}, Color(0.2f, 0.55f, 0.3f, 1),
               [] { ConsentService::CloseForm(); });
    SceneObject* privacy =
        MakeButton(*card, "PrivacyButton", "Privacy policy", {-230, -210}, Color(0.75f, 0.75f, 0.78f, 1),
                   [] { Application::OpenUrl(ConsentService::PrivacyUrl()); });
    Label(*privacy, "Caption", 44).color = Color(0.1f, 0.12f, 0.2f, 1);
  }
  SetShown(*consent_, open);
}

// Finds a direct child of the root by name or creates it. The name is thus the identity of an
// overlay object, and the hiding loop in Sync relies on the same names.
SceneObject* SdkOverlay::Child(const std::string& name) {
  SceneObject* root = Root();
  for (SceneObject* c : root->transform.Children())
    if (c->Name() == name) return c;
  SceneObject* o = world_.CreateObject(name, root);
  o->AddComponent<UiRect>();
  return o;
}

void SdkOverlay::Sync() {
  SdkQueue& q = SdkQueue::Of(world_);
  const bool anything =
      q.FullScreenOpen() || ConsentService::FormOpen() || !BannerView::Live().empty() || !MaxSdk::AdViews().empty();
  // Nothing is created before there is something to draw. Once the root exists Sync must go on, to
  // hide what has gone.
  if (!anything && !root_) return;

  std::set<std::string> seen;
  // Updates one banner or MREC object. Size, position and text are set each time, but the image
  // and its colour only on creation.
  auto place = [&](const std::string& name, const std::string& label, std::string_view position, float wDp, float hDp,
                   bool visible, Color color) {
    // Recorded even for an invisible view; the loop further down hides the names absent from this
    // set.
    seen.insert(name);
    SceneObject* o = Child(name);
    UiRect& r = RectOf(*o);
    const Vec2 a = AnchorOf(position);
    // With anchor and pivot equal, a zero offset puts the view flush with its edge or corner.
    r.anchorMin = r.anchorMax = r.pivot = a;
    r.anchoredPosition = {0, 0};
    // A 320 by 50 dp banner becomes 640 by 100 canvas units.
    r.sizeDelta = {wDp * kUnitsPerDp, hDp * kUnitsPerDp};
    if (!o->GetComponent<Image>()) {
      // The stand-in's ads take no taps: the game's own buttons under them keep working.
      Image* image = o->AddComponent<Image>();
      image->color = color;
      image->raycastTarget = false;
    }
    Label(*o, "Label", hDp > 100 ? 48 : 36).text = label;
    SetShown(*o, visible);
  };
  for (const MaxSdk::AdView& v : MaxSdk::AdViews()) {
    const bool mrec = v.format == "mrec";
    // A view is drawn only when it has been asked to show and its ad has loaded.
    place(mrec ? "MaxMrec" : "MaxBanner", std::string(mrec ? "MAX MREC · " : "MAX banner · ") + v.network,
          MaxSdk::PositionName(v.position), mrec ? 300.f : 320.f, mrec ? 250.f : 50.f, v.visible && v.loaded,
          Color(0.16f, 0.36f, 0.62f, 0.95f));
  }
  for (const BannerView* v : BannerView::Live()) {
    // Skipping a destroyed view leaves its name out of `seen`, so its object is hidden unless
    // another view uses that name.
    if (v->Destroyed()) continue;
    const bool mrec = v->Format() == "mrec";
    const std::string position = AdMobSdk::PositionName(v->Position());
    place(std::string(mrec ? "AdMobMrec@" : "AdMobBanner@") + position,
          std::string(mrec ? "AdMob MREC · " : "AdMob banner · ") + v->GetResponseInfo().adapter, position,
          static_cast<float>(v->Size().width), static_cast<float>(v->Size().height), v->Visible() && v->Loaded(),
          Color(0.2f, 0.55f, 0.3f, 0.95f));
  }
  // Views that have gone are hidden (kept for reuse).
  if (root_)
    for (SceneObject* c : root_->transform.Children())
      if (c->Name() != "FullScreen" && c->Name() != "Consent" && !seen.count(c->Name())) SetShown(*c, false);
  SyncConsent();

  const SdkQueue::FullScreenShow* show = q.FullScreen();
  const bool open = show && q.FullScreenDisplayed();
  if (!open && !root_) return;
  SceneObject* full = Child("FullScreen");
  // The image marks the layer as built, so the parts and their listeners are added once; adding
  // listeners on each Sync would make one tap count several times.
  if (!full->GetComponent<Image>()) {
    Fill(*full);
    full->AddComponent<Image>()->color = Color(0.05f, 0.05f, 0.08f, 0.97f);
    // A tap on the ad itself (anywhere but its Close button) is a click on the ad: a clear
    // layer of its own, so the button's tints never show on the ad.
    SceneObject* body = world_.CreateObject("Body", full);
    Fill(*body);
    body->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    World* world = &world_;
    body->AddComponent<rr::Button>()->onClick.AddListener([world] { SdkQueue::Of(*world).ClickFullScreen(); });
    SceneObject* close = world_.CreateObject("CloseButton", full);
    UiRect& r = *close->AddComponent<UiRect>();
    r.anchorMin = r.anchorMax = r.pivot = {1, 1};
    r.anchoredPosition = {-40, -40};
    r.sizeDelta = {220, 110};
    close->AddComponent<Image>()->color = Color(0.85f, 0.85f, 0.85f, 1);
    Button* b = close->AddComponent<Button>();
    World* w = &world_;
    b->onClick.AddListener([w] { SdkQueue::Of(*w).CloseFullScreen(); });
    Text& t = Label(*close, "Caption", 48);
    t.text = "Close";
    t.color = Color::Black();
  }
  SetShown(*full, open);
  // `show` may be null when nothing is open, so this return must stay ahead of its use below.
  if (!open) return;
  // Over every banner and MREC, whichever came first.
  const int last = static_cast<int>(Root()->transform.Children().size()) - 1;
  if (full->transform.SiblingIndex() != last) full->transform.SetSiblingIndex(last);
  const std::string sdk = show->sdk == "max" ? "MAX" : "AdMob";
  Label(*full, "Title", 72).text = sdk + " " + show->format + " · " + show->network;
  const AdSdkConfig& c = q.Config();
  const double t = q.FullScreenSeconds();
  // An unset autoClose counts as on.
  const bool autoClose = c.autoClose.value_or(true) && t < c.autoCloseSeconds;
  Text& countdown = Label(*full, "Countdown", 44);
  RectOf(countdown.Owner()).anchoredPosition = {0, -140};
  // Until the button shows, its delay is counted down, rounded up: 5 seconds with 2.3 gone shows
  // 3. After that the automatic close is counted, if one is due, and otherwise the text is empty.
  if (!q.CloseButtonShown())
    countdown.text = "Close in " + std::to_string(static_cast<int>(std::ceil(c.closeButtonAfterSeconds - t)));
  else if (autoClose)
    countdown.text = "Closes in " + std::to_string(static_cast<int>(std::ceil(c.autoCloseSeconds - t)));
  else countdown.text = "";
  for (SceneObject* ch : full->transform.Children())
    if (ch->Name() == "CloseButton") SetShown(*ch, q.CloseButtonShown());
}

}  // namespace rr
