// Finding objects by path: an index picks one of several same-named siblings ("Row(copy)[2]"),
// and every path without one finds what it found before.
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

TEST(ObjectPathTest, AnIndexPicksOneOfTheSameNamedSiblings) {
  TestWorld t;
  // Canvas/List: Row(copy) x3 with an Item each, a Slot and an object named "Slot[1]" itself;
  // two roots named Panel, the second with a Close child; a lone Row elsewhere.
  SceneObject* canvas = t.Create("Canvas");
  SceneObject* list = t.Create("List", canvas);
  SceneObject* rows[3];
  SceneObject* items[3];
  for (int i = 0; i < 3; ++i) {
    rows[i] = t.Create("Row(copy)", list);
    items[i] = t.Create("Item", rows[i]);
  }
  SceneObject* slot = t.Create("Slot", list);
  SceneObject* namedSlot1 = t.Create("Slot[1]", list);
  SceneObject* panel0 = t.Create("Panel");
  SceneObject* panel1 = t.Create("Panel");
  SceneObject* close = t.Create("Close", panel1);
  rows[2]->SetActive(false);

  struct Case {
    const char* path;
    SceneObject* found;  // null: nothing
  };
  const Case cases[] = {
      {"Canvas/List/Row(copy)", rows[0]},
      {"Canvas/List/Row(copy)[0]", rows[0]},
      {"Canvas/List/Row(copy)[1]", rows[1]},
      {"Canvas/List/Row(copy)[2]", rows[2]},  // inactive objects count in the index too
      {"Canvas/List/Row(copy)[1]/Item", items[1]},
      {"Canvas/List/Row(copy)[2]/Item", items[2]},
      {"Canvas/List/Row(copy)[3]", nullptr},
      {"Canvas/List/Row(copy)[-1]", nullptr},
      {"Canvas/List/Row(copy)[x]", nullptr},
      {"Canvas/List/Row(copy)[]", nullptr},
      {"Canvas/List/Row(copy)[1", nullptr},
      {"Canvas/List/[0]", nullptr},
      {"Canvas/List/Row(copy)[99999999999999999999999]", nullptr},
      {"Canvas/List/Slot", slot},
      {"Canvas/List/Slot[0]", slot},
      {"Canvas/List/Slot[1]", namedSlot1},  // an object of that very name comes first
      {"Row(copy)[1]", rows[1]},            // a single name: among the first one's siblings
      {"Row(copy)[1]/Item", nullptr},       // a path from a root starts at a root
      {"Item[1]", nullptr},                 // each Item is the only one among its siblings
      {"Item", items[0]},
      {"Panel", panel0},
      {"Panel[1]", panel1},
      {"/Panel[1]", panel1},
      {"Panel/Close", close},  // the first root named Panel with a Close
      {"Panel[1]/Close", close},
      {"Panel[0]/Close", nullptr},
      {"Panel[2]", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(t.world().Find(c.path, true), c.found);
  }
  // Without inactive objects, an index still counts them but does not return them.
  EXPECT_EQ(t.world().Find("Canvas/List/Row(copy)[2]"), nullptr);
  EXPECT_EQ(t.world().Find("Canvas/List/Row(copy)[1]"), rows[1]);
  EXPECT_EQ(rows[1]->FindChild("Item[0]"), items[1]);
}

}  // namespace
}  // namespace rr::test
