// Decisions on open points and mends:
// - LoadProfiles moves the counter to the saved age (clamped to 0..25), so − and + go on from
//   the age the player sees.
// - The badge shows the saved profile when the menu starts, not only after a save.
// - An avatar or flag index outside the pictures (negative included), given or saved, changes
//   and saves nothing; an age that is not a whole 32-bit number leaves "PlayerAges" alone.
// - Names are shown as typed: the labels that show them have rich text off.
#include "menus/PlayerProfile.hpp"

#include "audio/clickManager.hpp"
#include "core/SavedProgress.hpp"
#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/ui/OnScreenKeyboard.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

// Stands in when a save finds the name field empty, and when the badge finds no saved name.
const char* const kDefaultName = "New User";

// Gives null both for an index outside the list and for an empty slot, so callers check one
// pointer instead of two conditions.
template <class T>
T* At(const std::vector<rr::Ref<T>>& list, int no) {
  return no >= 0 && size_t(no) < list.size() ? list[size_t(no)].Get() : nullptr;
}

}  // namespace

// from_chars stops at the first character it can't use, so the end pointer must reach the end of
// the text: "12a" parses 12 but stops before the "a" and is refused. An overflowing number fails
// through `ec`.
bool PlayerProfile::ReadWholeNumber(const std::string& text, int32_t& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto [p, ec] = std::from_chars(first, last, out);
  return !text.empty() && ec == std::errc() && p == last;
}

void PlayerProfile::playSound() {
  if (clickManager* c = clickManager::instance.Get()) c->Click_Sound();
}

void PlayerProfile::OnStart() {
  if (Nametxt) Nametxt->richText = false;
  if (DriverNames && DriverNames->label) DriverNames->label->richText = false;
  ShowBadge();
}

// Reads everything back from the saved store, so new values must be written before it is called. A
// saved index without a picture leaves the sprite that is already there.
void PlayerProfile::ShowBadge() {
  if (rr::Image* a = At(AvatarImg, SavedProgress::GetInt("Avatars")); a && mainAvatarPimg)
    mainAvatarPimg->sprite = a->sprite;
  if (rr::Image* f = At(FlagImg, SavedProgress::GetInt("Flags")); f && mainFlagimg) mainFlagimg->sprite = f->sprite;
  UpdateCountText();
  if (Nametxt) Nametxt->SetText(SavedProgress::GetString("PlayerNames", kDefaultName));
}

// A saved age wins over the counter. With 18 saved, pressing + to 19 changes `DriverAges` to 19
// while this label stays at 18 until the profile is saved; with nothing saved it follows
// `countyy`.
void PlayerProfile::UpdateCountText() {
  if (!agetxt) return;
  agetxt->SetText(SavedProgress::HasKey("PlayerAges") ? std::to_string(SavedProgress::GetInt("PlayerAges"))
                                                      : std::to_string(countyy));
}

void PlayerProfile::IncreaseCount() {
  // The last step allowed is 24 to 25; at 25 the counter and `DriverAges` stay as they are, but
  // the click still sounds.
  if (countyy <= kMaxAge - 1) {
    ++countyy;
    if (DriverAges) DriverAges->SetText(std::to_string(countyy));
  }
  UpdateCountText();
  playSound();
}

void PlayerProfile::DecreaseCount() {
  if (countyy > 0) {
    --countyy;
    if (DriverAges) DriverAges->SetText(std::to_string(countyy));
  }
  UpdateCountText();
  playSound();
}

// Saves the name and age from what the panel's fields show. The badge is refreshed after those
// writes because ShowBadge reads the store, not the fields.
void PlayerProfile::SaveProfiles() {
  playSound();
  std::string name = DriverNames ? DriverNames->text : std::string();
  SavedProgress::SetString("PlayerNames", name.empty() ? kDefaultName : name);
  // The label is read rather than `countyy`, so a typed 40 is saved as 40 although the counter is
  // held at 25.
  if (int32_t age = 0; DriverAges && ReadWholeNumber(DriverAges->text, age)) SavedProgress::SetInt("PlayerAges", age);
  ShowBadge();
  SavedProgress::SetInt("PlayerProfiles", 1);
  // Only a zero is raised to 1; a higher value stays.
  if (SavedProgress::GetInt("Times") == 0) SavedProgress::SetInt("Times", 1);
}

// Fills the panel from the store. The label shows the saved age unclamped while the counter is
// clamped: a saved 40 shows as 40, and the next press of − shows 24.
void PlayerProfile::LoadProfiles() {
  if (DriverNames) DriverNames->SetText(SavedProgress::GetString("PlayerNames", ""));
  const int32_t age = SavedProgress::GetInt("PlayerAges");
  if (DriverAges) DriverAges->SetText(std::to_string(age));
  countyy = std::clamp(age, 0, kMaxAge);
}

// Opens the pad with `ageInput` as its text and keeps the label's present text for a cancel.
// Setting `editingAge_` is what makes LateUpdate follow the pad from then on.
void PlayerProfile::ShowKeyboards(std::string ageInput) {
  rr::OnScreenKeyboard* keyboard = rr::OnScreenKeyboard::Open("", rr::KeyboardLayout::NumberPad);
  keyboard->active = true;
  keyboard->text = std::move(ageInput);
  editingAge_ = true;
  ageBeforeEdit_ = DriverAges ? DriverAges->text : std::string();
}

void PlayerProfile::LateUpdate() {
  if (!editingAge_) return;
  rr::OnScreenKeyboard& keyboard = rr::OnScreenKeyboard::Get();
  // Closing comes before FollowKeyboard, so that call reads the pad's status after the close,
  // within the same frame.
  if (keyboard.IsVisible() && rr::Input::Pressed("back")) keyboard.Close(false);
  FollowKeyboard();
}

// Runs once per frame while an age is being edited. A cancelled pad restores the old label and
// ends the edit, a visible one only mirrors its text, and any other status ends the edit with the
// text typed so far.
void PlayerProfile::FollowKeyboard() {
  rr::OnScreenKeyboard& keyboard = rr::OnScreenKeyboard::Get();
  if (keyboard.status == rr::KeyboardStatus::Canceled) {
    if (DriverAges) DriverAges->SetText(ageBeforeEdit_);
    editingAge_ = false;
    return;
  }
  // Digits only, at most three: the pad's text is kept to what the label may show.
  std::string digits;
  // For example "1a234" becomes "123": the letter is skipped and the fourth digit dropped. The
  // cast is needed because isdigit is undefined for negative char values.
  for (char c : keyboard.text)
    if (std::isdigit(static_cast<unsigned char>(c)) && digits.size() < size_t(kAgeDigits)) digits += c;
  // Written back to the pad so that rejected characters don't stay in its text and use up room on
  // the next frame.
  keyboard.text = digits;
  if (DriverAges) DriverAges->SetText(digits);
  if (keyboard.status != rr::KeyboardStatus::Visible) {
    editingAge_ = false;
    // Three digits can't overflow, so the read fails only for an empty text. A typed 40 sets the
    // counter to 25 but leaves "40" in the label.
    if (int32_t age = 0; ReadWholeNumber(digits, age)) countyy = std::clamp(age, 0, kMaxAge);
    else if (DriverAges) DriverAges->SetText(ageBeforeEdit_);  // nothing typed: as before
  }
}

void PlayerProfile::Show(const rr::Ref<rr::Image>& place, const rr::Ref<rr::Image>& picture) {
  if (place && picture) place->sprite = picture->sprite;
}

// Leaves at most one marker on; an index beyond the markers switches them all off.
void PlayerProfile::Mark(const std::vector<rr::Ref<rr::SceneObject>>& markers, int no) {
  for (size_t i = 0; i < markers.size(); ++i)
    if (rr::SceneObject* m = markers[i].Get()) m->SetActive(int(i) == no);
}

void PlayerProfile::SetImages(int no) {
  playSound();
  // Checked before any picture, marker or saved value changes; past this point the index is in
  // range and the slot is set, so the direct indexing below holds.
  if (!At(AvatarImg, no)) return;
  const rr::Ref<rr::Image>& picture = AvatarImg[size_t(no)];
  Show(MainAvatar, picture);
  Show(inProfileAvatar, picture);
  Show(NamePanelAvatar, picture);
  Mark(Barside, no);
  SavedProgress::SetInt("Avatars", no);
  SavedProgress::Save();
}

// Works like SetImages, but also updates the badge's own flag, so the main menu needs no ShowBadge
// call after a flag choice.
void PlayerProfile::SetFlags(int no) {
  playSound();
  if (!At(FlagImg, no)) return;
  const rr::Ref<rr::Image>& picture = FlagImg[size_t(no)];
  Show(MainFlag, picture);
  Show(namePanelFlag, picture);
  Show(mainFlagimg, picture);
  Show(flagimgp, picture);
  Mark(Barsidef, no);
  SavedProgress::SetInt("Flags", no);
  SavedProgress::Save();
}

// Refreshes only `flagimgp` from the saved flag; the other flag pictures are left alone.
void PlayerProfile::loadDatas() {
  playSound();
  if (rr::Image* f = At(FlagImg, SavedProgress::GetInt("Flags")); f && flagimgp) flagimgp->sprite = f->sprite;
}

// `editingAge_` and `ageBeforeEdit_` are left out because they only describe an edit in progress.
void PlayerProfile::Reflect(rr::TypeBuilder<PlayerProfile>& t) {
  t.Field("AvatarImg", &PlayerProfile::AvatarImg)
      .Field("MainAvatar", &PlayerProfile::MainAvatar)
      .Field("inProfileAvatar", &PlayerProfile::inProfileAvatar)
      .Field("NamePanelAvatar", &PlayerProfile::NamePanelAvatar)
      .Field("Barside", &PlayerProfile::Barside)
      .Field("FlagImg", &PlayerProfile::FlagImg)
      .Field("MainFlag", &PlayerProfile::MainFlag)
      .Field("namePanelFlag", &PlayerProfile::namePanelFlag)
      .Field("Barsidef", &PlayerProfile::Barsidef)
      .Field("DriverAges", &PlayerProfile::DriverAges)
      .Field("DriverNames", &PlayerProfile::DriverNames)
      .Field("countyy", &PlayerProfile::countyy)
      .Field("mainAvatarPimg", &PlayerProfile::mainAvatarPimg)
      .Field("mainFlagimg", &PlayerProfile::mainFlagimg)
      .Field("agetxt", &PlayerProfile::agetxt)
      .Field("Nametxt", &PlayerProfile::Nametxt)
      .Field("flagimgp", &PlayerProfile::flagimgp)
      .Op("IncreaseCount", &PlayerProfile::IncreaseCount)
      .Op("DecreaseCount", &PlayerProfile::DecreaseCount)
      .Op("SaveProfiles", &PlayerProfile::SaveProfiles)
      .Op("LoadProfiles", &PlayerProfile::LoadProfiles)
      .Op("ShowKeyboards", &PlayerProfile::ShowKeyboards)
      .Op("SetImages", &PlayerProfile::SetImages)
      .Op("SetFlags", &PlayerProfile::SetFlags)
      .Op("loadDatas", &PlayerProfile::loadDatas)
      .Op("playSound", &PlayerProfile::playSound);
}
