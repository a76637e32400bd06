// Headless runs draw nothing: the null renderer counts the frames it is handed and refuses
// screenshots with a reason that says how to get one.
#include "platform/render/NullRenderer.hpp"

#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

TEST(NullRendererTest, CountsFramesAndRefusesScreenshots) {
  TestWorld t;
  NullRenderer* r = t.world().GetSystem<NullRenderer>();
  ASSERT_NE(r, nullptr);
  t.Step(3);
  EXPECT_EQ(r->Frames(), 3u);
  std::string why;
  EXPECT_FALSE(r->Screenshot("a.png", why));
  EXPECT_NE(why.find("headless"), std::string::npos) << why;
  EXPECT_NE(why.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << why;
}

}  // namespace
}  // namespace rr::test
