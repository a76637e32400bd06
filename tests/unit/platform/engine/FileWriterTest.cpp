// The file writer: writes in queue order off the caller's thread, failures reported, queued
// writes finished at a wait, at the writer's end and before a scene change.
#include "platform/engine/scene/FileWriter.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "support/TempDir.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace rr::test {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // The empty braces are a default-constructed iterator, which marks the end of the stream.
  return {std::istreambuf_iterator<char>(in), {}};
}

// A Done that holds the writer long enough for the caller to race past it if it did not wait.
FileWriter::Done Slow(std::atomic<int>& finished) {
  // The counter is captured by reference, so it must be declared before the writer that runs this
  // callback and outlive it.
  return [&finished](bool, const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ++finished;
  };
}

TEST(FileWriterTest, WritesInQueueOrderOffTheCallersThreadAndWaitSeesThemAll) {
  TempDir dir;
  FileWriter writer;
  std::mutex m;
  std::vector<std::string> order;
  // Starts true and is only ever cleared, so a single callback on the caller's thread is enough to
  // fail the test.
  std::atomic<bool> offThread{true};
  const auto caller = std::this_thread::get_id();
  for (const char* text : {"first", "second", "third"}) {
    // The folder "sub" does not exist yet, so the writer has to create it. The text is captured by
    // copy because the loop variable changes while writes are still queued.
    writer.Write(dir.Path() / "sub" / "a.txt", text, [&, text](bool ok, const std::string& why) {
      EXPECT_TRUE(ok) << why;
      if (std::this_thread::get_id() == caller) offThread = false;
      std::lock_guard lock(m);
      order.push_back(text);
    });
  }
  // The wait has to cover the callbacks as well as the writes, since the order is read below
  // without taking the lock.
  writer.Wait();
  EXPECT_EQ(writer.Pending(), 0u);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_TRUE(offThread);
  EXPECT_EQ(ReadAll(dir.Path() / "sub" / "a.txt"), "third");  // the last write wins
}

TEST(FileWriterTest, AFailedWriteReportsWhyAndTheNextOneStillLands) {
  TempDir dir;
  { std::ofstream(dir.Path() / "plain") << "x"; }  // a file where a folder should be
  FileWriter writer;
  // Starts at the opposite of the expected result, as nextOk does below, so a callback that never
  // runs fails the test.
  bool failedOk = true;
  std::string failedWhy;
  writer.Write(dir.Path() / "plain" / "g.ghost", "bytes", [&](bool ok, const std::string& why) {
    failedOk = ok;
    failedWhy = why;
  });
  bool nextOk = false;
  writer.Write(dir.Path() / "g.ghost", "bytes", [&](bool ok, const std::string&) { nextOk = ok; });
  writer.Wait();
  EXPECT_FALSE(failedOk);
  EXPECT_NE(failedWhy.find("plain"), std::string::npos) << failedWhy;
  EXPECT_TRUE(nextOk);
  EXPECT_EQ(ReadAll(dir.Path() / "g.ghost"), "bytes");
}

TEST(FileWriterTest, TheWritersEndFinishesWhatWasQueued) {
  TempDir dir;
  std::atomic<int> finished{0};
  {
    // No Wait() here: the end of this scope destroys the writer, and its destructor has to finish
    // the three writes and their callbacks.
    FileWriter writer;
    for (int i = 0; i < 3; ++i) writer.Write(dir.Path() / ("f" + std::to_string(i)), "x", Slow(finished));
  }
  EXPECT_EQ(finished, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::filesystem::exists(dir.Path() / ("f" + std::to_string(i))));
}

TEST(FileWriterTest, ASceneChangeWaitsForTheQueuedWrites) {
  TestWorld t{TestWorldOptions{.realAssets = false}};
  t.WriteAsset("build.json", R"({ "scenes": [ { "name": "one", "file": "scenes/one.json" },
                                              { "name": "two", "file": "scenes/two.json" } ] })");
  t.WriteAsset("scenes/one.json", R"({ "objects": [ { "name": "A" } ] })");
  t.WriteAsset("scenes/two.json", R"({ "objects": [ { "name": "B" } ] })");
  ASSERT_TRUE(t.world().Scenes().ReadBuild());
  ASSERT_TRUE(t.world().Scenes().LoadNow("one"));
  std::atomic<int> finished{0};
  TempDir dir;
  // Nothing waits explicitly after this. The slow callback is still running or queued when the
  // second scene is asked for, so a count of 1 means that LoadNow itself waited.
  t.world().Files().Write(dir.Path() / "ghost", "x", Slow(finished));
  ASSERT_TRUE(t.world().Scenes().LoadNow("two"));
  EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace rr::test
