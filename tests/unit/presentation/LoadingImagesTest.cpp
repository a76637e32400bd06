// The loading panels' pictures: three shown in turn, cross-fades through a list.
#include "platform/engine/ui/Image.hpp"
#include "presentation/ImageCycler.hpp"
#include "presentation/RandomImageForLoading.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using rr::test::TestWorld;

// Load builds a scene whose one object, "Pic", holds an Image and the component under test, which
// points back at that image by id. Shown then says which entry of the component's list the image
// displays.
class LoadingImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sprite "other" goes on the image but never into a list, so Shown gives -1 until a
    // component changes the picture.
    for (const char* n : {"s0", "s1", "s2", "s3", "s4", "other"})
      t.WriteAsset(std::string("sprites/") + n + ".json", R"({ "type": "Sprite", "fields": {} })");
  }
  // Sprites(2) gives an array of s0 and s1, with a comma before each entry but the first. Only s0
  // to s4 are written, so n may be at most 5.
  static std::string Sprites(int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i)
      s += std::string(i ? ", " : "") + R"({ "asset": "sprites/s)" + std::to_string(i) + R"(.json" })";
    return s + "]";
  }
  // `extra` lands right after the sprite array inside the fields object, so it must bring its own
  // leading comma.
  void Load(const std::string& type, int pictures, const std::string& extra = "") {
    std::vector<std::string> errors;
    ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "id": "img", "name": "Pic", "components": [
        { "type": "Image", "fields": { "sprite": { "asset": "sprites/other.json" }, "color": [0.2, 0.4, 0.6, 1] } },
        { "type": ")" + type + R"(", "fields": { "imageComponent": { "ref": "img" }, "imageSprites": )" +
                                Sprites(pictures) + extra + " } } ] } ] }",
                            &errors))
        << (errors.empty() ? "" : errors[0]);
    image = t.Find("Pic")->GetComponent<rr::Image>();
  }
  // The position of the shown picture in the list (-1: another one).
  template <class T>
  int Shown() {
    // T must be the component type last given to Load, as the lookup is not checked for null.
    const auto& list = t.Find("Pic")->GetComponent<T>()->imageSprites;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].Get() == image->sprite.Get()) return int(i);
    return -1;
  }
  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  rr::Image* image = nullptr;
};

TEST_F(LoadingImagesTest, RandomImageCyclesTheFirstThreeOneASecondAndStartsOverWhenEnabled) {
  Load("RandomImageForLoading", 5);
  std::vector<int> shown;
  for (int second = 0; second < 5; ++second) {
    // The first reading comes before any time has passed, so the first picture must already be up
    // after the load.
    shown.push_back(Shown<RandomImageForLoading>());
    t.Advance(1);
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1}));
  // Five seconds in, the cycle stands at picture 2, so seeing 0 after the switch off and on shows
  // a restart.
  t.Find("Pic")->SetActive(false);
  t.Find("Pic")->SetActive(true);
  EXPECT_EQ(Shown<RandomImageForLoading>(), 0);
  t.Advance(1.01);
  EXPECT_EQ(Shown<RandomImageForLoading>(), 1);
}

TEST_F(LoadingImagesTest, TooFewPicturesOnlyWarn) {
  Load("RandomImageForLoading", 2);
  Load("ImageCycler", 2);
  t.Advance(3);
  EXPECT_EQ(t.log().Count("Assign 3 images to the imageSprites array."), 2);
  EXPECT_EQ(Shown<ImageCycler>(), -1);
  EXPECT_FLOAT_EQ(image->color.a, 1);
}

TEST_F(LoadingImagesTest, ImageCyclerFadesToTheNextPictureKeepingItsColour) {
  Load("ImageCycler", 3, R"(, "fadeDuration": 0.5)");
  t.Step(1);  // starts: fading out from 1
  EXPECT_LT(image->color.a, 1);
  EXPECT_EQ(Shown<ImageCycler>(), -1);
  // With the first frame this makes 0.27 s of a 0.5 s fade, so alpha is about 0.46.
  t.Advance(0.25);
  EXPECT_NEAR(image->color.a, 0.5, 0.1);
  t.Advance(0.3);  // faded out: a picture not in the list is followed by the first
  EXPECT_EQ(Shown<ImageCycler>(), 0);
  t.Advance(0.6);
  EXPECT_FLOAT_EQ(image->color.a, 1);
  EXPECT_FLOAT_EQ(image->color.r, 0.2f);
  EXPECT_FLOAT_EQ(image->color.b, 0.6f);
  // One round is 0.5 s in, 1 s held and 0.5 s out, so pictures change near 0.5, 2.5, 4.5 and 6.5
  // s. The checks from here fall at about 2.77, 5.97 and 8.07 s, each well inside one picture's
  // turn.
  t.Advance(1.6);  // held 1 s, faded out again
  EXPECT_EQ(Shown<ImageCycler>(), 1);
  t.Advance(3.2);
  EXPECT_EQ(Shown<ImageCycler>(), 2);
  t.Advance(2.1);
  EXPECT_EQ(Shown<ImageCycler>(), 0);  // wraps
}

}  // namespace
