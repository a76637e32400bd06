// The player's profile: the age counter's limits, the saved name, age and first-save marks, the
// avatar and flag pictures in their places with one marker, indexes outside the pictures and
// ages that are not whole numbers changing nothing, the number pad's typing in the age label,
// the badge from the saved profile at start; and the in-memory editor of a profile asset.
#include "core/SavedProgress.hpp"
#include "menus/PlayerProfile.hpp"
#include "menus/UserProfileManager.hpp"
#include "platform/engine/ui/OnScreenKeyboard.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using rr::test::TestWorld;

// Builds the JSON of n picture objects, each with an inactive "Marker" child, and adds references
// to them to `refs`. With prefix "a" and folder "avatar", index 1 gives object "a1" showing
// ui/profile/avatar_1.json with the marker "a1m". Each object starts with a comma, so the result
// can only follow another object in a list.
std::string Images(const std::string& prefix, const std::string& folder, int n, std::string& refs) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    std::string id = prefix + std::to_string(i);
    out += R"(, { "id": ")" + id + R"(", "name": ")" + id + R"(", "components": [ { "type": "Image", "fields": {
        "sprite": { "asset": "ui/profile/)" +
           folder + "_" + std::to_string(i) + R"(.json" } } } ],
        "children": [ { "id": ")" +
           id + R"(m", "name": "Marker", "active": false } ] })";
    // The references fill an array of their own, so the first one gets no comma.
    refs += (i ? ", " : "") + std::string(R"({ "ref": ")") + id + "\" }";
  }
  return out;
}

// Runs the profile component in a scene with six avatars, eight flags and every label and picture
// place it refers to. The helpers turn what the scene shows into strings, so a test can compare
// many objects at once.
class PlayerProfileTest : public ::testing::Test {
 protected:
  // Builds the scene and returns its started component. Saved values that should show at start
  // must be stored before this call, because the badge takes them during the step at the end.
  PlayerProfile& Load() {
    std::string avatars, flags, bars, barsf;
    std::string objects = Images("a", "avatar", 6, avatars) + Images("f", "flag", 8, flags);
    // The markers are listed apart from the pictures but in the same order: entry 3 here is "a3m",
    // the child of avatar "a3".
    for (int i = 0; i < 6; ++i) bars += (i ? ", " : "") + std::string(R"({ "ref": "a)") + std::to_string(i) + "m\" }";
    for (int i = 0; i < 8; ++i) barsf += (i ? ", " : "") + std::string(R"({ "ref": "f)") + std::to_string(i) + "m\" }";
    std::string places;
    // These eight places start without a sprite, so a path found in one of them was put there by
    // the component.
    for (const char* p : {"mainAvatar", "inProfile", "namePanelAvatar", "mainFlag", "namePanelFlag", "badgeAvatar",
                          "badgeFlag", "flagP"})
      places +=
          std::string(R"(, { "id": ")") + p + R"(", "name": ")" + p + R"(", "components": [ { "type": "Image" } ] })";
    std::vector<std::string> errors;
    EXPECT_TRUE(t.LoadScene(R"({ "objects": [
        { "name": "Profile", "components": [ { "type": "PlayerProfile", "fields": {
            "AvatarImg": [ )" + avatars +
                                R"( ], "FlagImg": [ )" + flags + R"( ],
            "Barside": [ )" + bars +
                                R"( ], "Barsidef": [ )" + barsf + R"( ],
            "MainAvatar": { "ref": "mainAvatar" }, "inProfileAvatar": { "ref": "inProfile" },
            "NamePanelAvatar": { "ref": "namePanelAvatar" }, "MainFlag": { "ref": "mainFlag" },
            "namePanelFlag": { "ref": "namePanelFlag" }, "mainAvatarPimg": { "ref": "badgeAvatar" },
            "mainFlagimg": { "ref": "badgeFlag" }, "flagimgp": { "ref": "flagP" },
            "DriverAges": { "ref": "ages" }, "DriverNames": { "ref": "names" },
            "agetxt": { "ref": "badgeAge" }, "Nametxt": { "ref": "badgeName" } } } ] },
        { "id": "ages", "name": "Ages", "components": [ { "type": "Text" } ] },
        { "id": "names", "name": "Names", "components": [ { "type": "TextField", "fields": { "maxLength": 16 } } ] },
        { "id": "badgeAge", "name": "BadgeAge", "components": [ { "type": "Text" } ] },
        { "id": "badgeName", "name": "BadgeName", "components": [ { "type": "Text" } ] } )" +
                                objects + places + " ] }",
                            &errors))
        << (errors.empty() ? "" : errors[0]);
    t.Step(1);
    return *t.Find("Profile")->GetComponent<PlayerProfile>();
  }
  // The asset path identifies the picture, so tests compare paths and not image contents.
  std::string Sprite(const char* path) { return t.Find(path)->GetComponent<rr::Image>()->sprite.Path(); }
  // Joins the indexes of the active markers: "3" means only the fourth is on, while "13" would
  // mean that 1 and 3 are on together. One digit per index is enough because no list here has more
  // than eight entries.
  std::string Marked(const char* prefix, int n) {
    std::string on;
    for (int i = 0; i < n; ++i)
      if (t.Find(prefix + std::to_string(i) + "/Marker")->ActiveSelf()) on += std::to_string(i);
    return on;
  }
  // Everything an avatar or flag choice may change.
  std::string State() {
    // The default of -7 is no index used in these tests, so a key that was never saved differs
    // from each saved choice.
    std::string s;
    for (const char* p : {"mainAvatar", "inProfile", "namePanelAvatar", "mainFlag", "namePanelFlag", "badgeAvatar",
                          "badgeFlag", "flagP"})
      s += Sprite(p) + ";";
    return s + Marked("a", 6) + "/" + Marked("f", 8) + "/" + std::to_string(SavedProgress::GetInt("Avatars", -7)) +
           "/" + std::to_string(SavedProgress::GetInt("Flags", -7));
  }

  TestWorld t;
};

TEST_F(PlayerProfileTest, TheAgeCounterStaysWithinZeroToTwentyFive) {
  PlayerProfile& p = Load();
  // The counter starts at 0, so this press would take it to -1 if there were no lower limit.
  p.DecreaseCount();
  EXPECT_EQ(p.countyy, 0);
  // Thirty presses go five past the upper limit of 25.
  for (int i = 0; i < 30; ++i) p.IncreaseCount();
  EXPECT_EQ(p.countyy, 25);
  EXPECT_EQ(t.LabelText("Ages"), "25");
  EXPECT_EQ(t.LabelText("BadgeAge"), "25");  // nothing saved yet: the counter
}

TEST_F(PlayerProfileTest, SavingStoresTheNameTheAgeAndTheFirstSaveMarks) {
  PlayerProfile& p = Load();
  // A value already stored under "Times" must survive the save; the save after DeleteKey below
  // shows that a missing one is written as 1.
  SavedProgress::SetInt("Times", 5);
  p.IncreaseCount();
  p.SaveProfiles();
  // Nothing was typed in the name field, so the save falls back to this name.
  EXPECT_EQ(SavedProgress::GetString("PlayerNames"), "New User");
  EXPECT_EQ(t.LabelText("BadgeName"), "New User");
  EXPECT_EQ(SavedProgress::GetInt("PlayerAges", -1), 1);
  EXPECT_EQ(SavedProgress::GetInt("PlayerProfiles"), 1);
  EXPECT_EQ(SavedProgress::GetInt("Times"), 5);
  SavedProgress::DeleteKey("Times");
  // Markup in a name has to stay plain characters: the badge keeps the full string and its label
  // has rich text off.
  t.Find("Names")->GetComponent<rr::TextField>()->SetText("<b>Rosa</b>");
  p.SaveProfiles();
  EXPECT_EQ(SavedProgress::GetInt("Times"), 1);
  EXPECT_EQ(t.LabelText("BadgeName"), "<b>Rosa</b>");
  EXPECT_FALSE(t.Find("BadgeName")->GetComponent<rr::Text>()->richText);  // shown as typed
}

TEST_F(PlayerProfileTest, OnlyAWholeThirtyTwoBitAgeIsSaved) {
  PlayerProfile& p = Load();
  // A known earlier age, so a rejected text can be seen to leave it in place.
  SavedProgress::SetInt("PlayerAges", 12);
  rr::Text& ages = *t.Find("Ages")->GetComponent<rr::Text>();
  // 99999999999 is above 2147483647, the largest 32-bit signed value; "3 " fails for its trailing
  // blank and "-" for having no digits.
  for (const char* bad : {"abc", "99999999999", "", "3 ", "-"}) {
    ages.SetText(bad);
    p.SaveProfiles();
    EXPECT_EQ(SavedProgress::GetInt("PlayerAges"), 12) << bad;
  }
  // The text goes straight into the label and past the counter, so 37 is saved although the
  // counter stops at 25.
  ages.SetText("37");
  p.SaveProfiles();
  EXPECT_EQ(SavedProgress::GetInt("PlayerAges"), 37);
}

TEST_F(PlayerProfileTest, AnAvatarShowsInItsThreePlacesWithOneMarkerAndTheBadgeChangesOnSave) {
  PlayerProfile& p = Load();
  // The badge's avatar changes only with SaveProfiles, so it must still equal this after
  // SetImages.
  const std::string before = Sprite("badgeAvatar");
  p.SetImages(3);
  for (const char* place : {"mainAvatar", "inProfile", "namePanelAvatar"})
    EXPECT_EQ(Sprite(place), "ui/profile/avatar_3.json") << place;
  EXPECT_EQ(Marked("a", 6), "3");
  EXPECT_EQ(SavedProgress::GetInt("Avatars"), 3);
  EXPECT_EQ(Sprite("badgeAvatar"), before);
  p.SaveProfiles();
  EXPECT_EQ(Sprite("badgeAvatar"), "ui/profile/avatar_3.json");
  // A flag shows at once, the badge's too.
  p.SetFlags(2);
  // No save comes between SetFlags and this check, in contrast to the avatar's badge above.
  for (const char* place : {"mainFlag", "namePanelFlag", "badgeFlag", "flagP"})
    EXPECT_EQ(Sprite(place), "ui/profile/flag_2.json") << place;
  EXPECT_EQ(Marked("f", 8), "2");
}

TEST_F(PlayerProfileTest, AnIndexOutsideThePicturesChangesAndSavesNothing) {
  PlayerProfile& p = Load();
  // Valid choices come first, so the state to be kept holds avatar 1 and flag 4, not just
  // untouched defaults.
  p.SetImages(1);
  p.SetFlags(4);
  p.SaveProfiles();
  const std::string before = State();
  p.SetImages(999);
  p.SetImages(-1);
  // The first index past the six avatars, which run from 0 to 5; for the eight flags below it is
  // 8.
  p.SetImages(6);
  p.SetFlags(999);
  p.SetFlags(-1);
  p.SetFlags(8);
  EXPECT_EQ(State(), before);
  // Saved indexes outside the pictures leave the badge as it is.
  SavedProgress::SetInt("Avatars", 99);
  SavedProgress::SetInt("Flags", -1);
  // Both calls refresh the badge from the saved indexes, so each has to skip 99 and -1 and leave
  // the earlier pictures.
  p.SaveProfiles();
  p.loadDatas();
  EXPECT_EQ(Sprite("badgeAvatar"), "ui/profile/avatar_1.json");
  EXPECT_EQ(Sprite("badgeFlag"), "ui/profile/flag_4.json");
  EXPECT_EQ(Sprite("flagP"), "ui/profile/flag_4.json");
}

TEST_F(PlayerProfileTest, TheNumberPadsTypingReachesTheAgeLabel) {
  PlayerProfile& p = Load();
  rr::OnScreenKeyboard& pad = rr::OnScreenKeyboard::Get();
  // What the pad holds, whether it is closed with done or cancelled, then the label and the
  // counter expected afterwards. "3a7" loses its letter and shows 37 while the counter stops at
  // 25; "1234" is cut to three characters. A cancelled "12" and an empty entry both bring back 5.
  struct Case {
    const char* typed;
    bool done;
    const char* shown;
    int counter;
  };
  // Each edit starts from the label "5".
  for (Case c : {Case{"3a7", true, "37", 25}, Case{"1234", true, "123", 25}, Case{"9", true, "9", 9},
                 Case{"12", false, "5", 5}, Case{"", true, "5", 5}}) {
    // Label and counter are both reset, so no case inherits the result of the one before.
    t.Find("Ages")->GetComponent<rr::Text>()->SetText("5");
    p.countyy = 5;
    p.ShowKeyboards("");
    EXPECT_EQ(pad.layout, rr::KeyboardLayout::NumberPad);
    // The text is set on the pad itself; the component copies it to the label on the next step.
    pad.text = c.typed;
    t.Step(1);
    if (c.done) {
      // While the pad is open an empty entry shows as an empty label; the old "5" returns only
      // once the pad is closed.
      EXPECT_EQ(t.LabelText("Ages"), std::string(c.typed).empty() ? "" : c.shown) << c.typed;
    }
    pad.Close(c.done);
    // The component notices the closed pad on its next update, so the final label and counter are
    // read after this step.
    t.Step(1);
    EXPECT_EQ(t.LabelText("Ages"), c.shown) << c.typed;
    EXPECT_EQ(p.countyy, c.counter) << c.typed;
  }
}

TEST_F(PlayerProfileTest, TheBadgeShowsTheSavedProfileAtStartAndLoadingMovesTheCounter) {
  // Stored before Load, because the badge is filled from the saved profile when the component
  // starts.
  SavedProgress::SetString("PlayerNames", "Rosa");
  SavedProgress::SetInt("PlayerAges", 40);
  SavedProgress::SetInt("Avatars", 3);
  SavedProgress::SetInt("Flags", 2);
  PlayerProfile& p = Load();
  EXPECT_EQ(t.LabelText("BadgeName"), "Rosa");
  EXPECT_EQ(t.LabelText("BadgeAge"), "40");
  EXPECT_EQ(Sprite("badgeAvatar"), "ui/profile/avatar_3.json");
  EXPECT_EQ(Sprite("badgeFlag"), "ui/profile/flag_2.json");
  p.LoadProfiles();
  EXPECT_EQ(t.LabelText("Names"), "Rosa");
  EXPECT_EQ(t.LabelText("Ages"), "40");
  // The label shows the saved 40 but the counter is held at its limit of 25, so the next decrease
  // gives 24, not 39.
  EXPECT_EQ(p.countyy, 25);
  p.DecreaseCount();
  EXPECT_EQ(t.LabelText("Ages"), "24");
}

// The in-memory editor, on a profile asset of its own.
class UserProfileManagerTest : public ::testing::Test {
 protected:
  // The asset has two avatars and one flag while the scene has three avatar images, so the third
  // has no picture to show. `name` is the name of the object that carries the component.
  UserProfileManager& Load(const std::string& name) {
    for (int i = 0; i < 3; ++i) {
      t.WriteAsset("p/pic" + std::to_string(i) + ".json", R"({ "type": "Sprite" })");
    }
    t.WriteAsset("p/profile.json", R"({ "type": "UserProfileScriptable", "fields": {
        "avatars": [ { "asset": "p/pic0.json" }, { "asset": "p/pic1.json" } ],
        "flags": [ { "asset": "p/pic2.json" } ], "userName": "Rosa", "userAgeIndex": 2 } })");
    std::vector<std::string> errors;
    EXPECT_TRUE(t.LoadScene(R"({ "objects": [
        { "name": ")" + name + R"(", "components": [ { "type": "UserProfileManager", "fields": {
            "userProfileScriptable": { "asset": "p/profile.json" },
            "avatarImages": [ { "ref": "c0" }, { "ref": "c1" }, { "ref": "c2" } ],
            "placeHolderForSelectedAvatar": { "ref": "holder" }, "placeHolderForSelectedFlag": { "ref": "holderF" },
            "userName_input": { "ref": "field" }, "userAge_input": { "ref": "ages" } } } ] },
        { "id": "c0", "name": "C0", "components": [ { "type": "Image" } ] },
        { "id": "c1", "name": "C1", "components": [ { "type": "Image" } ] },
        { "id": "c2", "name": "C2", "components": [ { "type": "Image" } ] },
        { "id": "holder", "name": "Holder", "components": [ { "type": "Image" } ] },
        { "id": "holderF", "name": "HolderF", "components": [ { "type": "Image" } ] },
        { "id": "field", "name": "Field", "components": [ { "type": "TextField", "fields": {
            "placeholder": { "ref": "hint" } } } ] },
        { "id": "hint", "name": "Hint", "components": [ { "type": "Text" } ] },
        { "id": "ages", "name": "Ages", "components": [ { "type": "Dropdown", "fields": {
            "options": [ { "text": "10" }, { "text": "11" }, { "text": "12" }, { "text": "13" } ] } } ] } ] })",
                            &errors))
        << (errors.empty() ? "" : errors[0]);
    t.Step(1);
    return *t.Find(name)->GetComponent<UserProfileManager>();
  }
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
};

TEST_F(UserProfileManagerTest, ShowsTheAssetChoosesWithinThePicturesAndSavesIntoTheAssetOnly) {
  UserProfileManager& m = Load("Editor");
  EXPECT_FALSE(t.Find("Holder")->ActiveSelf());  // nothing chosen yet
  EXPECT_EQ(t.Find("C1")->GetComponent<rr::Image>()->sprite.Path(), "p/pic1.json");
  // C2 had no sprite to begin with, and the missing third picture leaves it so.
  EXPECT_EQ(t.Find("C2")->GetComponent<rr::Image>()->sprite.Path(), "");  // no picture there: kept
  // The asset's name appears as the field's placeholder, not as text already typed.
  EXPECT_EQ(t.LabelText("Hint"), "Rosa");
  // The asset stores the position in the list, not the age: position 2 is the entry "12".
  EXPECT_EQ(t.Find("Ages")->GetComponent<rr::Dropdown>()->value, 2);
  m.SelectAvatar(1);
  // A third avatar image does exist in the scene, so the limit comes from the asset's two
  // pictures. The refused calls must also leave the earlier choice of 1 selected.
  m.SelectAvatar(2);  // outside the pictures: nothing
  m.SelectAvatar(-1);
  m.SelectFlag(5);
  EXPECT_TRUE(t.Find("Holder")->ActiveSelf());
  EXPECT_EQ(m.selectedAvatar.Path(), "p/pic1.json");
  EXPECT_FALSE(m.selectedFlag);
  t.Find("Field")->GetComponent<rr::TextField>()->SetText("Kai");
  t.Find("Ages")->GetComponent<rr::Dropdown>()->SetValue(3);
  m.GetUserName();
  m.GetUserAge();
  // The log gets the chosen entry's text, "13", while the asset below stores its position, 3.
  EXPECT_TRUE(t.log().Contains("13"));
  m.SaveProfile();
  const UserProfileScriptable& asset = *m.userProfileScriptable;
  EXPECT_EQ(asset.userName, "Kai");
  EXPECT_EQ(asset.userAgeIndex, 3);
  EXPECT_EQ(asset.selectedAvatar.Path(), "p/pic1.json");
  // These are the keys PlayerProfile saves under; this editor must not touch that profile.
  for (const char* key : {"PlayerNames", "PlayerAges", "Avatars", "Flags", "PlayerProfiles"})
    EXPECT_FALSE(SavedProgress::HasKey(key)) << key;  // nothing in the saved store
}

}  // namespace
