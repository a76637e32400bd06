// Tasks: counting reports by kind, the progress and completion texts in the HUD rows, the
// finished-task pop-up, the end check, and the rows and arrow of the task list.
#include "LevelRig.hpp"

#include "gameplay/TaskItem.hpp"
#include "gameplay/TaskManager.hpp"
#include "gameplay/TaskUiManager.hpp"
#include "platform/engine/presentation/Sprite.hpp"
#include "platform/engine/ui/PaletteTint.hpp"
#include "platform/engine/scene/Template.hpp"
#include "world/DestructionEffect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using rr::test::LevelRig;
using rr::test::TestWorld;

// Reports go into a TaskManager, and the results are read back from its fields, from the rows of
// the task list and from the allDone counter. The fixture builds the list around a switched-off
// row template; each test makes its own manager with Tasks() and calls GenerateTasksUi() only when
// it needs rows to read. A report comes in as a direct call such as CollectCoin(), as a kind
// string through TriggerTask(), or from the event of a DestructionEffect. Rows, manager and rig
// share one world, so a report shows in the rows at once, while palette changes, props and the
// arrow need the world stepped.
class TaskTest : public ::testing::Test {
 protected:
  TaskTest() {
    rr::SceneObject* row = t.Create("RowTemplate");
    t.Create("Status", row)->AddComponent<rr::Image>();
    t.Create("Text", row)->AddComponent<rr::Text>();
    row->SetActive(false);
    list = t.Create("TaskList")->AddComponent<TaskUiManager>();
    list->taskPrefab = rr::Template::FromObject(row);
    list->taskContainer = t.Create("Rows", &list->Owner());
    list->taskTitle = t.Create("Title", &list->Owner())->AddComponent<rr::Text>();
    list->taskStatusSprites = {rr::AssetRef<rr::Sprite>(open), rr::AssetRef<rr::Sprite>(done)};
  }

  // A task manager with these tasks, wired to the list, counting completions.
  TaskManager* Tasks(std::vector<TaskDetails> details) {
    rr::SceneObject* o = t.Create("Tasks");
    // The object is off while the component is added and filled, so the details are in place when
    // it is switched on. Tests read GetTasks() right after this call without stepping the world,
    // so the tasks have to exist once SetActive(true) returns.
    o->SetActive(false);
    TaskManager* m = o->AddComponent<TaskManager>();
    m->taskDetails = std::move(details);
    o->SetActive(true);
    m->taskUiManager = list;
    m->OnAllTaskCompleted.Add([this] { ++allDone; });
    return m;
  }
  // at() throws when a row is missing, so a list that was never generated fails the test instead
  // of reading past the end.
  std::string RowText(size_t i) const { return list->tasksUi.at(i).taskDetailsText->text; }
  // The pointer is what tells the pictures apart: all the sprites in these tests are default-made
  // and have no content to compare.
  const rr::Sprite* RowPicture(size_t i) const { return list->tasksUi.at(i).taskStatusImage->sprite.Get(); }

  TestWorld t;
  // Built from t, so it has to stay declared after it: members are initialised in the order they
  // are declared.
  LevelRig rig{t};
  std::shared_ptr<rr::Sprite> open = std::make_shared<rr::Sprite>();
  std::shared_ptr<rr::Sprite> done = std::make_shared<rr::Sprite>();
  TaskUiManager* list = nullptr;
  int allDone = 0;
};

// The same turn, whatever Euler angles describe it.
bool Turned(const rr::SceneObject* o, float xDegrees) {
  rr::Quat a = o->transform.LocalRotation(), b = rr::Quat::Euler(xDegrees, 0, 0);
  // The dot product of two unit quaternions is the cosine of half the angle between them, and its
  // sign is dropped because q and -q are the same turn. Above 0.9999 the half angle is below about
  // 0.81 degrees, so the two turns may differ by about 1.6 degrees.
  return std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) > 0.9999f;
}

// The row number 1 and the target 3 are fixed in the text, so this fits only the first row of a
// three-coin task; CoinRow(2) holds "2/3".
std::string CoinRow(int n) {
  return "<color=grey>1</color>: <color=yellow>" + std::to_string(n) + "/3<color=white>- coins collected </color>";
}

TEST_F(TaskTest, ThreeCoinsCountUpThenCompleteTheTaskAndTheLevel) {
  TaskManager* m = Tasks({{"coins", TaskKind::CollectCoins, "Collect 3 coins", 3, 0, false}});
  list->GenerateTasksUi();
  EXPECT_EQ(RowText(0), "<color=grey>1</color>:<color=white> Collect 3 coins");
  EXPECT_EQ(list->taskTitle->text, "Tasks: 1");
  EXPECT_EQ(RowPicture(0), open.get());

  m->CollectCoin();
  EXPECT_EQ(RowText(0), CoinRow(1));
  // The kind string reaches the same counter as CollectCoin(), taking it from 1 to 2.
  m->TriggerTask("collect_coins");
  EXPECT_EQ(RowText(0), CoinRow(2));
  EXPECT_EQ(RowPicture(0), open.get());
  EXPECT_FALSE(m->AreAllTasksCompleted());

  // The third report reaches the target of 3, and everything that follows from it is checked
  // without a step in between: row text, picture, pop-up, counters and the completion callback.
  m->CollectCoin();
  const std::string doneText = "<color=green>Task Completed:<color=white> Collect 3 coins";
  EXPECT_EQ(RowText(0), "<color=grey>1</color>: " + doneText);
  EXPECT_EQ(RowPicture(0), done.get());
  EXPECT_TRUE(rig.popup->Owner().ActiveSelf());
  EXPECT_EQ(rig.popupText->text, doneText);
  EXPECT_EQ(m->taskCompletedValue, 1);
  EXPECT_TRUE(m->levelCompleted);
  EXPECT_TRUE(m->AreAllTasksCompleted());
  EXPECT_EQ(allDone, 1);

  // A fourth report counts on but changes nothing else.
  m->CollectCoin();
  EXPECT_EQ(m->GetTasks()[0]->TriggeredValue(), 4);
  // The count is kept in the task and mirrored in the authored details, so both have to read 4.
  EXPECT_EQ(m->taskDetails[0].taskTriggered, 4);
  EXPECT_EQ(m->currentITasks, m->GetTasks()[0].get());
  EXPECT_EQ(RowText(0), "<color=grey>1</color>: " + doneText);
  EXPECT_EQ(m->taskCompletedValue, 1);
  EXPECT_EQ(allDone, 1);
}

// The authored count is kept but the authored completed flag is not: the crates task carries 2 of
// 3 and true, yet starts open, and one report makes 2 + 1 = 3. The level then waits for the coin
// task as well.
TEST_F(TaskTest, ATaskAuthoredAtTwoOfThreeFinishesOnTheFirstReport) {
  TaskManager* m = Tasks({{"crates", TaskKind::BreakItems, "Break 3 crates", 3, 2, true},
                          {"coins", TaskKind::CollectCoins, "Collect 1 coin", 1, 0, false}});
  EXPECT_FALSE(m->GetTasks()[0]->IsCompleted());  // always starts open
  m->BreakItem();
  EXPECT_TRUE(m->GetTasks()[0]->IsCompleted());
  EXPECT_EQ(m->taskCompletedValue, 1);
  EXPECT_EQ(allDone, 0);  // one task still open
  m->CollectCoin();
  EXPECT_EQ(allDone, 1);
}

TEST_F(TaskTest, DuplicateKindsCountOnTheFirstSoTheLevelNeverCompletes) {
  TaskManager* m = Tasks(
      {{"a", TaskKind::CollectCoins, "First", 1, 0, false}, {"b", TaskKind::CollectCoins, "Second", 1, 0, false}});
  // All three reports land on the first task of the kind, even after it completed at 1, so the
  // counts end at 3 and 0. One completed task out of two leaves the completion callback unraised.
  for (int i = 0; i < 3; ++i) m->CollectCoin();
  EXPECT_EQ(m->GetTasks()[0]->TriggeredValue(), 3);
  EXPECT_EQ(m->GetTasks()[1]->TriggeredValue(), 0);
  EXPECT_EQ(m->taskDetails[0].taskTriggered, 3);
  EXPECT_EQ(m->taskDetails[1].taskTriggered, 0);
  EXPECT_EQ(m->taskCompletedValue, 1);
  EXPECT_EQ(allDone, 0);
  // The result points into taskDetails itself, at the first entry of that kind, and is null when
  // no entry has the kind.
  EXPECT_EQ(m->GetCurrentTaskDeatils("collect_coins"), &m->taskDetails[0]);
}

TEST_F(TaskTest, UnknownKindsAndKindsWithoutATaskCountNothing) {
  TaskManager* m = Tasks({{"coins", TaskKind::CollectCoins, "Collect 3 coins", 3, 0, false}});
  list->GenerateTasksUi();
  const std::string before = RowText(0);
  // Kinds are matched to the letter, so "Collect_coins" with a capital finds nothing. The last two
  // are the kinds of other tasks, which this manager does not have.
  for (const char* kind : {"jump", "Collect_coins", "", "break_items", "destroy_opponent"}) {
    SCOPED_TRACE(kind);
    m->TriggerTask(kind);
    EXPECT_EQ(m->GetTasks()[0]->TriggeredValue(), 0);
    EXPECT_EQ(RowText(0), before);
    EXPECT_EQ(m->currentITasks, nullptr);
  }
  m->DestroyOpponentTruck();
  EXPECT_EQ(m->GetCurrentTaskDeatils("destroy_opponent"), nullptr);
  EXPECT_EQ(allDone, 0);
}

// A prop whose destruction reports a broken item (or, with another operation, a destroyed
// opponent) through its scene data, as the levels wire it.
DestructionEffect* BreakableProp(TestWorld& t, const char* name, TaskManager* m, const char* op = "BreakItem") {
  DestructionEffect* fx = t.Create(name)->AddComponent<DestructionEffect>();
  const rr::ComponentType* type = rr::TypeRegistry::Instance().Of<TaskManager>();
  rr::PersistentCall call;
  // The call stores the scene object, the component type and the operation looked up by name on
  // that type, not a pointer to the manager component.
  call.target = &m->Owner();
  call.type = type;
  call.op = type->FindOp(op);
  fx->onDestructionStart.calls.push_back(call);
  return fx;
}

TEST_F(TaskTest, APropCountsAsOneBrokenItemHoweverOftenItIsDestroyed) {
  TaskManager* m = Tasks({{"crates", TaskKind::BreakItems, "Break 3 crates", 3, 0, false}});
  DestructionEffect* first = BreakableProp(t, "Crate1", m);
  DestructionEffect* second = BreakableProp(t, "Crate2", m);
  t.Step(1);
  int firstStarts = 0;
  first->onDestructionStart.AddListener([&] { ++firstStarts; });
  // Hits five, six and seven each start a destruction sequence, which gives the three starts
  // below, while the task counts this prop once.
  for (int i = 0; i < 7; ++i) first->TakeDamage();  // destroyed at the fifth hit, and again twice
  EXPECT_EQ(firstStarts, 3) << "every sequence raises its event";
  EXPECT_EQ(m->GetTasks()[0]->TriggeredValue(), 1);
  // The second prop is a new source, so its first destruction takes the count from 1 to 2 and its
  // second adds nothing.
  second->TriggerDestruction();
  second->TriggerDestruction();
  EXPECT_EQ(m->GetTasks()[0]->TriggeredValue(), 2);
  EXPECT_FALSE(m->GetTasks()[0]->IsCompleted());
  m->BreakItem();  // a report that no prop raises counts each time
  EXPECT_TRUE(m->GetTasks()[0]->IsCompleted());
  EXPECT_EQ(allDone, 1);
}

TEST_F(TaskTest, ADestroyedOpponentHitAgainCountsOnce) {
  TaskManager* m = Tasks({{"enemies", TaskKind::DestroyOpponent, "Blow up 2 trucks", 2, 0, false}});
  DestructionEffect* first = BreakableProp(t, "Opponent1", m, "DestroyOpponentTruck");
  // Its end event reports too: still one truck.
  first->onDestructionEnd.calls = first->onDestructionStart.calls;
  DestructionEffect* second = BreakableProp(t, "Opponent2", m, "DestroyOpponentTruck");
  list->GenerateTasksUi();
  t.Step(1);
  // Hits five to eight each start a sequence, and the start and end events carry the same report,
  // yet the row stays at 1/2.
  for (int i = 0; i < 8; ++i) first->TakeDamage();  // destroyed at the fifth hit, hit three times more
  EXPECT_EQ(m->GetTasks()[0]->TriggeredValue(), 1);
  EXPECT_EQ(RowText(0), "<color=grey>1</color>: <color=yellow>1/2<color=white>- enemy expolded </color>");
  // A truck's destruction counts apart from the broken items.
  BreakableProp(t, "Crate", m)->TriggerDestruction();
  EXPECT_EQ(m->GetTasks()[0]->TriggeredValue(), 1);
  second->TriggerDestruction();
  second->TriggerDestruction();
  EXPECT_EQ(m->GetTasks()[0]->TriggeredValue(), 2);
  EXPECT_TRUE(m->GetTasks()[0]->IsCompleted());
  EXPECT_EQ(allDone, 1);
}

// A second GenerateTasksUi() adds rows rather than replacing them: two tasks made twice give four
// rows, numbered 1 to 4 by taskCount. Rows 0 and 2 show the coin task and rows 1 and 3 the crate
// task, so one coin changes rows 0 and 2 and leaves row 1 as it was.
TEST_F(TaskTest, RowsMadeTwiceAreNumberedOnAndBothTakeTheUpdates) {
  TaskManager* m = Tasks({{"coins", TaskKind::CollectCoins, "Collect 3 coins", 3, 0, false},
                          {"crates", TaskKind::BreakItems, "Break 1 crate", 1, 0, false}});
  list->GenerateTasksUi();
  list->GenerateTasksUi();
  ASSERT_EQ(list->tasksUi.size(), 4u);
  EXPECT_EQ(list->taskCount, 4);
  const std::vector<std::string> rows = {
      "<color=grey>1</color>:<color=white> Collect 3 coins", "<color=grey>2</color>:<color=white> Break 1 crate",
      "<color=grey>3</color>:<color=white> Collect 3 coins", "<color=grey>4</color>:<color=white> Break 1 crate"};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(RowText(i), rows[i]);
    EXPECT_TRUE(list->tasksUi[i].taskParent->ActiveSelf());
    EXPECT_EQ(list->tasksUi[i].taskParent->Parent(), list->taskContainer.Get());
  }
  m->CollectCoin();
  EXPECT_EQ(RowText(0), CoinRow(1));
  EXPECT_EQ(RowText(2), "<color=grey>3</color>: <color=yellow>1/3<color=white>- coins collected </color>");
  EXPECT_EQ(RowText(1), rows[1]);
}

TEST_F(TaskTest, TheColourBlindPaletteSwapsTheStatusPicturesOfShownRows) {
  auto safeOpen = std::make_shared<rr::Sprite>(), safeDone = std::make_shared<rr::Sprite>();
  // Same order as the normal pair, open first and done second, so a row keeps its state when the
  // palette changes.
  list->taskStatusSpritesSafe = {rr::AssetRef<rr::Sprite>(safeOpen), rr::AssetRef<rr::Sprite>(safeDone)};
  TaskManager* m = Tasks({{"crates", TaskKind::BreakItems, "Break 1 crate", 1, 0, false},
                          {"coins", TaskKind::CollectCoins, "Collect 3 coins", 3, 0, false}});
  list->GenerateTasksUi();
  m->BreakItem();
  EXPECT_EQ(RowPicture(0), done.get());
  EXPECT_EQ(RowPicture(1), open.get());
  rr::PaletteTint::SetPalette(1);
  t.Step(1);
  EXPECT_EQ(RowPicture(0), safeDone.get());
  EXPECT_EQ(RowPicture(1), safeOpen.get());
  // The palette is shared by the whole process, so it has to go back to 0 or later tests would run
  // with the other pictures.
  rr::PaletteTint::SetPalette(0);
  t.Step(1);
  EXPECT_EQ(RowPicture(0), done.get());
}

// The list is optional: with a null taskUiManager the single report still reaches the target of 1
// and raises the completion callback.
TEST_F(TaskTest, NoTaskListHandedOverStillCountsAndCompletes) {
  TaskManager* m = Tasks({{"crates", TaskKind::BreakItems, "Break 1 crate", 1, 0, false}});
  m->taskUiManager = nullptr;
  m->BreakItem();
  EXPECT_EQ(allDone, 1);
}

TEST_F(TaskTest, TheArrowTurnsWithEachToggleAndTheAutoHideTogglesBack) {
  rr::SceneObject* arrow = t.Create("Arrow", &list->Owner());
  // A scale other than 1 shows that the arrow comes back to its own size after a turn, not to unit
  // size.
  arrow->transform.SetLocalScale({2, 2, 2});
  list->taskDropDownArrow = arrow;
  list->taskBody = t.Create("Body", &list->Owner());  // open at start
  list->autoHideTask = true;
  list->autoHideTaskDelay = 3;
  t.Step(1);
  t.Advance(0.8);
  EXPECT_TRUE(Turned(arrow, 180));

  list->ShowHideTask();
  list->SetAutoHideTask();
  EXPECT_EQ(list->taskVisibilty, 1);
  t.Advance(1.1);
  EXPECT_TRUE(Turned(arrow, 0));
  EXPECT_NEAR(arrow->transform.LocalScale().x, 2, 1e-4);

  // 1.1 + 2 = 3.1 s have passed since SetAutoHideTask(), just over the delay of 3.
  t.Advance(2);  // 3 s after the start: toggled back
  EXPECT_EQ(list->taskVisibilty, 0);
  t.Advance(1.1);
  EXPECT_TRUE(Turned(arrow, 180));
  EXPECT_NEAR(arrow->transform.LocalScale().x, 2, 1e-4);

  // Switched off, the pending toggle is dropped.
  list->ShowHideTask();
  list->SetAutoHideTask();
  list->Owner().SetActive(false);
  list->Owner().SetActive(true);
  // Longer than the delay of 3 s, so a toggle that had survived the switch-off would have brought
  // taskVisibilty back to 0.
  t.Advance(4);
  EXPECT_EQ(list->taskVisibilty, 1);
}

// The last argument says completed, yet the item starts open. Complete() does not look at the
// count, here 1 of 3, and its second call logs nothing.
TEST(TaskItemTest, StartsOpenAndCompletesOnce) {
  TestWorld t;
  TaskItem item("collect_coins", "coins", "Collect", 3, 1, true);
  EXPECT_FALSE(item.IsCompleted());
  EXPECT_EQ(item.TriggeredValue(), 1);
  item.Complete();
  item.Complete();
  EXPECT_TRUE(item.IsCompleted());
  EXPECT_EQ(t.log().Count("Task coins completed"), 1);
}

}  // namespace
