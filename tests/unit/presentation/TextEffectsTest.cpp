// Typed, rolled and plain texts on a label: timing, the rolling sets, estimated lengths.
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/Text.hpp"
#include "presentation/RollingText.hpp"
#include "presentation/TextEffects.hpp"
#include "presentation/TypeWriterEffect.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using rr::test::TestWorld;

// Drives text effects frame by frame on labels in a small world without the real assets, and
// compares what the label shows with the wanted text. Tests that build their own label go through
// Make, start an effect, then step frames by hand or through RunUntil, which collects the labels
// in `seen`. Tests that load a scene from JSON leave `label` null and read the text through the
// world instead. Each test gets a fresh fixture, so neither the world nor `seen` carries over.
class TextEffectsTest : public ::testing::Test {
 protected:
  // Adds a new object on each call and points `label` at its text, so after a second call the
  // earlier label is no longer watched.
  TextEffects* Make(TextEffects::EffectType type) {
    rr::SceneObject* o = t.Create("Label");
    label = t.Add<rr::Text>(o);
    TextEffects* fx = t.Add<TextEffects>(o);
    fx->effectType = type;
    return fx;
  }
  // Runs frames of `frameUs` until the label shows `text`, noting every label seen; the time
  // it took, or -1 after `limit` seconds.
  double RunUntil(const std::string& text, double limit, int64_t frameUs = 20000) {
    const double start = rr::Clock::GameTime();
    // The label is compared before a frame runs, so a text that already matches returns 0; that is
    // why callers test for >= 0. The limit is counted in game time, so the game clock must be
    // running for the timeout to end the loop.
    while (label->text != text) {
      if (rr::Clock::GameTime() - start > limit) return -1;
      t.world().Frame(frameUs);
      // One entry per frame, repeats included. The label as it stood before the first frame is not
      // recorded, so callers push it themselves.
      seen.push_back(label->text);
    }
    return rr::Clock::GameTime() - start;
  }
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  rr::Text* label = nullptr;
  std::vector<std::string> seen;
};

TEST_F(TextEffectsTest, RollingANumberDrawsDigitsOnlyAndEndsOnTheNumber) {
  TextEffects* fx = Make(TextEffects::EffectType::Rolling);
  fx->StartEffect("1500");
  // 4 characters x 47 x 0.1 s = 18.8 s. This is an estimate and not a deadline, hence the much
  // wider limit of 120 s below.
  EXPECT_FLOAT_EQ(fx->GetEffectTime(), 18.8f);
  seen.push_back(label->text);  // the first step is shown at once
  ASSERT_GE(RunUntil("1500", 120), 0);
  for (const std::string& s : seen) {
    ASSERT_EQ(s.size(), 4u) << s;
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) << s;
  }
  // Another second of frames shows that the roll has stopped and does not move on from the number.
  t.Advance(1);
  EXPECT_EQ(label->text, "1500");
}

TEST_F(TextEffectsTest, TypingShowsTwentyCharactersAfterNineteenPauses) {
  TextEffects* fx = Make(TextEffects::EffectType::Typing);
  const std::string text = "Collect all the coin";  // 20 characters
  fx->StartEffect(text);
  EXPECT_FLOAT_EQ(fx->effectTime, 1.0f);
  // The first character costs no pause, so 20 characters need 19 pauses: 95 frames of 10 ms. After
  // 94 frames the 19th character, due at frame 90, is still the last one shown.
  EXPECT_EQ(label->text, "C");
  // 10 ms frames make every 0.05 s pause exactly five frames long.
  for (int i = 0; i < 94; ++i) t.world().Frame(10000);
  EXPECT_EQ(label->text, text.substr(0, 19));
  t.world().Frame(10000);
  EXPECT_EQ(label->text, text);
}

TEST_F(TextEffectsTest, TypingNeverShowsHalfAColourTag) {
  TextEffects* fx = Make(TextEffects::EffectType::Typing);
  const std::string text = "<color=green>Done:<color=white> go</color>";
  fx->StartEffect(text);
  EXPECT_EQ(label->text, "<color=green>D");
  // Holds each distinct label once, in order, so an index into it is a typing step and not a
  // frame.
  std::vector<std::string> shown{label->text};
  for (int i = 0; i < 200 && label->text != text; ++i) {
    t.world().Frame(10000);
    if (shown.back() != label->text) shown.push_back(label->text);
  }
  EXPECT_EQ(label->text, text);
  for (const std::string& s : shown) {
    // Looking at the last '<' is enough to catch a tag cut at the end of the label: it must have
    // its '>' somewhere after it.
    size_t open = s.rfind('<');
    EXPECT_TRUE(open == std::string::npos || s.find('>', open) != std::string::npos) << s;
  }
  // One step per visible character of "Done:" and " go", then the closing tag at once.
  EXPECT_EQ(shown.size(), 9u);
  // The eighth step shows the final "o" with the closing tag still absent; the second opening tag
  // came in together with the space after it.
  EXPECT_EQ(shown[7], "<color=green>Done:<color=white> go");
}

TEST_F(TextEffectsTest, EstimatedLengthsAndTheEmptyRoll) {
  TextEffects* fx = Make(TextEffects::EffectType::None);
  fx->StartEffect("shown");
  EXPECT_EQ(label->text, "shown");
  EXPECT_FLOAT_EQ(fx->effectTime, 0.0f);

  fx->effectType = TextEffects::EffectType::Rolling;
  fx->StartEffect("");
  EXPECT_EQ(label->text, "");
  EXPECT_FLOAT_EQ(fx->effectTime, 0.0f);
  t.Advance(1);
  EXPECT_EQ(label->text, "");

  // 2 characters x 47 x 0.1 s = 9.4 s, the same rate per character as the digits of "1500".
  fx->StartEffect("AB");  // a text rolls as long on average whether numeric or not
  EXPECT_FLOAT_EQ(fx->effectTime, 9.4f);
}

TEST_F(TextEffectsTest, CharactersOutsideTheRollingSetSettleAtOnce) {
  TextEffects* fx = Make(TextEffects::EffectType::Rolling);
  for (const std::string text : {"GO GO", "12 500", "caf\xC3\xA9", "   "}) {
    // Labels of the previous text would fail against this one: "12 500" has a '5' at index 3,
    // where "café" has the first byte of its é.
    seen.clear();
    fx->StartEffect(text);
    seen.push_back(label->text);
    EXPECT_GE(RunUntil(text, 300), 0) << text;
    for (const std::string& s : seen)
      for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == ' ' || (text[i] & 0x80)) {
          // The positions are byte offsets, so both bytes of é are checked separately, and from
          // the very first label on.
          EXPECT_EQ(s[i], text[i]) << text << " showed " << s;
        }
  }
}

// Whether `s` is whole UTF-8: no code point cut in half.
bool WholeUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    // Where char is signed, a byte such as 0xC3 would be negative and pass as ASCII in the test
    // below.
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 0x6, so 2 bytes; 0xE2 >> 4 is 0xE, so 3. A
    // continuation byte in this place gives 0 and is refused.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Catches a character cut at the end: in "Caf\xC3" the lead byte at index 3 wants 2 bytes, and
    // 3 + 2 exceeds the size of 4.
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

TEST_F(TextEffectsTest, EffectTimesCountShownCharactersNotBytesOrTags) {
  struct Case {
    TextEffects::EffectType type;
    std::string text;
    float seconds;
  };
  // Typing counts 0.05 s per shown character and rolling 4.7 s. Characters that settle at once,
  // such as é and ✓, still count towards the rolling estimate.
  const Case cases[] = {
      {TextEffects::EffectType::Typing, "caf\xC3\xA9", 0.2f},                          // "café": 4
      {TextEffects::EffectType::Typing, "\xE2\x9C\x93 done", 0.3f},                    // "✓ done": 6
      {TextEffects::EffectType::Typing, "<color=green>go</color>", 0.1f},              // 2
      {TextEffects::EffectType::Typing, "<b>\xC3\xA9</b><color=red></color>", 0.05f},  // 1
      {TextEffects::EffectType::Rolling, "\xC3\xA9\xE2\x9C\x93", 9.4f},                // 2 x 47 x 0.1
      {TextEffects::EffectType::Rolling, "<color=red>42</color>", 9.4f},
  };
  for (const Case& c : cases) {
    TextEffects* fx = Make(c.type);
    fx->StartEffect(c.text);
    EXPECT_NEAR(fx->GetEffectTime(), c.seconds, 1e-5) << c.text;
  }
}

TEST_F(TextEffectsTest, TypingStepsThroughWholeCharactersAndEndsWithinItsEffectTime) {
  TextEffects* fx = Make(TextEffects::EffectType::Typing);
  // 9 shown characters: C a f é, a space, ✓, a space, o k.
  const std::string text = "Caf\xC3\xA9 \xE2\x9C\x93 <color=green>ok</color>";
  fx->StartEffect(text);
  std::vector<std::string> shown{label->text};
  double full = -1;
  for (int i = 1; i <= 200 && full < 0; ++i) {
    t.world().Frame(10000);
    if (shown.back() != label->text) shown.push_back(label->text);
    // Characters appear at frames 0, 5, ... 40 and the closing tag at frame 45, so the full text
    // stands at 0.45 s. Without a trailing tag it would be complete one pause earlier.
    if (label->text == text) full = i * 0.01;
  }
  for (const std::string& s : shown) EXPECT_TRUE(WholeUtf8(s)) << s;
  ASSERT_EQ(shown.size(), 10u);  // one per character, then the closing tag after the last pause
  EXPECT_EQ(shown[3], "Caf\xC3\xA9");
  EXPECT_EQ(shown[5], "Caf\xC3\xA9 \xE2\x9C\x93");
  EXPECT_EQ(shown[7], "Caf\xC3\xA9 \xE2\x9C\x93 <color=green>o");
  // The popup that waits effectTime is not left up after the typing is over.
  EXPECT_NEAR(full, 9 * 0.05, 1e-6);
  EXPECT_NEAR(fx->effectTime, 9 * 0.05, 1e-6);
}

TEST_F(TextEffectsTest, RollingKeepsTagsAndMultibyteCharactersWhole) {
  TextEffects* fx = Make(TextEffects::EffectType::Rolling);
  const std::string text = "<color=red>GO</color> \xE2\x9C\x93";
  fx->StartEffect(text);
  seen.push_back(label->text);
  ASSERT_GE(RunUntil(text, 300), 0);
  for (const std::string& s : seen) {
    // The opening tag fills bytes 0 to 10 and "GO" bytes 11 and 12, so these two are the ones that
    // may change while rolling. The size check comes first because the substr offsets depend on
    // it.
    ASSERT_EQ(s.size(), text.size()) << s;
    EXPECT_EQ(s.substr(0, 11), "<color=red>") << s;
    EXPECT_EQ(s.substr(13), "</color> \xE2\x9C\x93") << s;
  }
}

TEST_F(TextEffectsTest, TypeWriterTypesWholeCharacters) {
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "L", "components": [ { "type": "Text" },
      { "type": "TypeWriterEffect", "fields": { "LevelStatement": "<b>\u00e9\u2713</b>" } } ] } ] })"));
  std::vector<std::string> texts;
  for (int i = 0; i < 50; ++i) {
    t.Step(1);
    std::string s = t.LabelText("L");
    if (texts.empty() || texts.back() != s) texts.push_back(s);
  }
  // Unlike the typing of TextEffects, the closing tag arrives together with the last character, so
  // there is no extra step for it.
  EXPECT_EQ(texts, (std::vector<std::string>{"", "<b>\xC3\xA9", "<b>\xC3\xA9\xE2\x9C\x93</b>"}));
}

TEST_F(TextEffectsTest, ANewEffectReplacesTheRunningOne) {
  TextEffects* fx = Make(TextEffects::EffectType::Typing);
  fx->StartEffect("a long message that types for a while");
  t.Advance(0.3);
  fx->effectType = TextEffects::EffectType::None;
  fx->StartEffect("done");
  // The replaced message has 37 characters and would finish after 36 x 0.05 = 1.8 s. Waiting 3 s
  // gives it time to overwrite "done" if it were still running.
  t.Advance(3);
  EXPECT_EQ(label->text, "done");
}

TEST_F(TextEffectsTest, OnActivateRunsTheEffectWhenTheElementIsEnabled) {
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "L", "components": [ { "type": "Text" },
      { "type": "TextEffects", "fields": { "triggerType": "OnActivate", "targetText": "Ready" } } ] } ] })"));
  // No frame has run since the load, so the effect must have been started by the activation
  // itself.
  EXPECT_EQ(t.LabelText("L"), "Ready");
  // Emptied so that the second "Ready" can come from nothing but the effect running again.
  t.Find("L")->GetComponent<rr::Text>()->text = "";
  t.Find("L")->SetActive(false);
  t.Find("L")->SetActive(true);
  EXPECT_EQ(t.LabelText("L"), "Ready");
}

TEST_F(TextEffectsTest, RollingTextSettlesOnItsTextWithItsOwnSet) {
  // "HELLO" is what the component rolls to when the scene gives it no targetText.
  const std::vector<std::string> texts{"HELLO", "GO-2!", "Lap 3"};  // small letters are outside its set
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [
      { "name": "L0", "components": [ { "type": "Text" }, { "type": "RollingText" } ] },
      { "name": "L1", "components": [ { "type": "Text" }, { "type": "RollingText", "fields": { "targetText": "GO-2!" } } ] },
      { "name": "L2", "components": [ { "type": "Text" }, { "type": "RollingText", "fields": { "targetText": "Lap 3" } } ] } ] })"));
  const std::string set = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_!";
  // A cap of 5000 frames for rolls of unknown length; the loop leaves early once the three labels
  // match. If one never settles, the comparison after the loop reports which.
  for (int frame = 0; frame < 5000; ++frame) {
    t.Step(1);
    bool all = true;
    for (size_t k = 0; k < texts.size(); ++k) {
      const std::string s = t.LabelText("L" + std::to_string(k));
      all = all && s == texts[k];
      ASSERT_EQ(s.size(), texts[k].size()) << s;
      for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != texts[k][i]) {
          // A character that is not yet right must come from the rolling set; one that already
          // matches may lie outside it, like the small letters of "Lap 3".
          ASSERT_NE(set.find(s[i]), std::string::npos) << s;
        }
    }
    if (all) break;
  }
  for (size_t k = 0; k < texts.size(); ++k) EXPECT_EQ(t.LabelText("L" + std::to_string(k)), texts[k]);
}

TEST_F(TextEffectsTest, TypeWriterShowsElevenTextsOnRealTime) {
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "L", "components": [ { "type": "Text" },
      { "type": "TypeWriterEffect", "fields": { "LevelStatement": "Drive fast" } } ] } ] })"));
  EXPECT_EQ(TypeWriterEffect::instance.Get(), t.Find("L")->GetComponent<TypeWriterEffect>());
  rr::Clock::SetScale(0);  // real time: a paused game still types
  std::vector<std::string> texts;
  const double start = rr::Clock::RealTime() + 0.02;  // the element starts in the next frame
  double full = -1;
  for (int i = 0; i < 100; ++i) {
    t.Step(1);
    std::string s = t.LabelText("L");
    if (texts.empty() || texts.back() != s) texts.push_back(s);
    if (s == "Drive fast" && full < 0) full = rr::Clock::RealTime() - start;
  }
  // The empty label plus one text for each of the 10 characters. Full after 1.0 s, that makes 0.1
  // s per character.
  EXPECT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts.front(), "");
  EXPECT_NEAR(full, 1.0, 1e-6);
}

}  // namespace
