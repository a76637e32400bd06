// The analytics sink and the progression stand-in: events reach the in-memory list and the
// JSON-lines file in the data folder; an unwritable file keeps them in memory.
#include "platform/services/AnalyticsSink.hpp"
#include "platform/services/ProgressionAnalytics.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace rr::test {
namespace {

// Events go in through ProgressionAnalytics or straight through AnalyticsSink::Send, and the tests
// read them back from the world's event list and, line by line, from its file. The first test
// initialises the progression side before reporting. The second skips that step and blocks the
// file, so it sees both warnings while the list still fills.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(AnalyticsSinkTest, ProgressionEventReachesTheListAndTheFile) {
  TestWorld t;
  ProgressionAnalytics::Initialize();
  EXPECT_TRUE(ProgressionAnalytics::IsInitialized());
  // The clock moves only here, so both reports below carry the time 1.5.
  t.Advance(1.5);
  ProgressionAnalytics::Report(ProgressionStatus::Complete, "Complete Level0");
  // The quotes inside the name check escaping: the file must hold them as \" to stay one valid
  // JSON string.
  ProgressionAnalytics::Report(ProgressionStatus::Fail, "Failed Level\"2\"");

  const auto& events = t.AnalyticsEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].source, "progression");
  EXPECT_EQ(events[0].name, "Complete Level0");
  EXPECT_EQ(events[0].Text("status"), "complete");
  EXPECT_DOUBLE_EQ(events[0].time, 1.5);
  EXPECT_EQ(events[1].Text("status"), "fail");

  std::string file = (std::filesystem::path(t.world().DataDir()) / "analytics.jsonl").string();
  EXPECT_EQ(AnalyticsSink::Of(t.world()).FilePath(), file);
  // Whole lines are compared, so the order of the keys and the number format count, and a stray
  // extra line fails too.
  EXPECT_EQ(Lines(file),
            (std::vector<std::string>{
                R"({"time":1.5,"source":"progression","name":"Complete Level0","params":{"status":"complete"}})",
                R"({"time":1.5,"source":"progression","name":"Failed Level\"2\"","params":{"status":"fail"}})"}));
  EXPECT_EQ(t.log().CountPrefix("Progression event"), 0);  // initialised first: no warning
}

TEST(AnalyticsSinkTest, TypedParametersAndAnUnwritableFile) {
  TestWorld t;
  // A directory with the file's own name makes opening it for writing fail, whatever rights the
  // test runs with.
  std::filesystem::create_directories(std::filesystem::path(t.world().DataDir()) / "analytics.jsonl");  // in the way
  ProgressionAnalytics::Report(ProgressionStatus::Start, "Select Level3");
  // 3LL keeps the count an integer, printed as 3 and not 3.0; the byte 0xff can never occur in
  // UTF-8.
  AnalyticsSink::Send(
      {"firebase", "ad_impression", {{"value", 0.25}, {"count", 3LL}, {"network", std::string("\xff")}}});
  ASSERT_EQ(t.AnalyticsEvents().size(), 2u);
  EXPECT_EQ(t.AnalyticsEvents()[0].Text("status"), "start");
  EXPECT_EQ(t.AnalyticsEvents()[1].Text("count"), "3");
  EXPECT_EQ(t.AnalyticsEvents()[1].Text("value"), "0.25");
  EXPECT_EQ(AnalyticsSink::Of(t.world()).EventsFrom("firebase").size(), 1u);
  // Two events could not be written, but the warning comes once.
  EXPECT_EQ(t.log().CountPrefix("Cannot write analytics events to"), 1);
  EXPECT_EQ(t.log().CountPrefix("Progression event \"Select Level3\" reported before"), 1);
  // Text that is not UTF-8 still makes a valid line.
  EXPECT_EQ(AnalyticsSink::ToJsonLine(t.AnalyticsEvents()[1]),
            "{\"time\":0.0,\"source\":\"firebase\",\"name\":\"ad_impression\",\"params\":{\"value\":0.25,\"count\":3,"
            "\"network\":\"\xef\xbf\xbd\"}}");
}

}  // namespace
}  // namespace rr::test
