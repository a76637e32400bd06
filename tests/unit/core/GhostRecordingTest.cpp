// The ghost of a run: its fixed-rate poses, its encoding and its file.
#include "core/GhostFiles.hpp"
#include "core/GhostRecording.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/scene/AtomicFile.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

// A truck driving a long left curve over a bump, leaning and pitching as it goes.
GhostPose DrivenPose(double t) {
  const double heading = 0.15 * t;
  const double r = 120;
  GhostPose p;
  p.position = {float(r * std::sin(heading) + 250), float(3 + 1.5 * std::sin(0.9 * t)), float(r * (1 - std::cos(heading)) - 80)};
  p.rotation = rr::Quat::Euler(float(4 * std::sin(0.9 * t)), float(heading * 57.29578), float(3 * std::cos(0.7 * t)));
  return p;
}

// Records `seconds` of driving from frames `frame` seconds apart.
GhostRecording Drive(double seconds, double frame) {
  GhostRecorder recorder;
  recorder.Begin(DrivenPose(0));
  double t = 0;
  while (t + frame < seconds) {
    t += frame;
    recorder.Add(float(t), DrivenPose(t));
  }
  std::optional<GhostRecording> rec = recorder.Finish(float(seconds), DrivenPose(seconds));
  EXPECT_TRUE(rec);
  return rec ? *rec : GhostRecording{};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(GhostRecordingTest, PosesAreTakenAtAFixedRateWhateverTheFrames) {
  // 20 ms frames, 33 ms frames and uneven ones give the same poses at every tenth of a second,
  // and the last pose is the finish's.
  for (double frame : {0.02, 0.0333, 0.047}) {
    const GhostRecording rec = Drive(12.34, frame);
    ASSERT_EQ(rec.poses.size(), 125u) << frame;  // 0.0 .. 12.3, then 12.34
    EXPECT_EQ(rec.durationUs, 12'340'000);
    for (size_t i = 0; i < rec.poses.size(); ++i) {
      const GhostPose want = DrivenPose(double(rec.TimeOfUs(i)) * 1e-6);
      // Taken between two frames: as close as a straight line between them comes.
      EXPECT_LT(rr::Distance(rec.poses[i].position, want.position), 0.02f) << frame << " pose " << i;
    }
    EXPECT_EQ(rec.poses.back().position, DrivenPose(12.34).position);
  }
  // A run that ends on the grid has no pose twice; one that never moved has one pose.
  EXPECT_EQ(Drive(1.0, 0.02).poses.size(), 11u);
  GhostRecorder still;
  still.Begin(DrivenPose(0));
  EXPECT_EQ(still.Finish(0, DrivenPose(0))->poses.size(), 1u);
  // A run that was never begun has no ghost.
  GhostRecorder none;
  EXPECT_FALSE(none.Finish(3, DrivenPose(3)));
}

TEST(GhostRecordingTest, RoundTripKeepsEveryPoseWithinItsPrecision) {
  const GhostRecording rec = Drive(60, 0.02);
  const std::string bytes = rec.Encode();
  // A minute of driving in a few kilobytes.
  EXPECT_LT(bytes.size(), 8000u);
  std::string why;
  std::optional<GhostRecording> back = GhostRecording::Decode(bytes, why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->durationUs, rec.durationUs);
  ASSERT_EQ(back->poses.size(), rec.poses.size());
  for (size_t i = 0; i < rec.poses.size(); ++i) {
    EXPECT_LE(rr::Distance(back->poses[i].position, rec.poses[i].position), 0.001f) << i;
    // Each part of the turn within one step of its 1/32767 (q and -q are the same turn).
    const rr::Quat a = back->poses[i].rotation, b = rec.poses[i].rotation;
    const float s = rr::Dot(a, b) < 0 ? -1.0f : 1.0f;
    for (float d : {a.x - s * b.x, a.y - s * b.y, a.z - s * b.z, a.w - s * b.w}) EXPECT_LE(std::fabs(d), 1.0f / 32767) << i;
  }
  // Replayed between the poses, it follows the drive.
  for (double t : {0.0, 0.05, 17.777, 59.99, 60.0, 75.0}) {
    const GhostPose want = DrivenPose(std::min(t, 60.0));
    EXPECT_LT(rr::Distance(back->PoseAt(float(t)).position, want.position), 0.03f) << t;
  }
}

TEST(GhostRecordingTest, DamagedOrForeignBytesAreRefused) {
  const std::string good = Drive(5, 0.02).Encode();
  ASSERT_FALSE(good.empty());
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x10;
  std::string version = good;
  version[7] = 2;
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {"empty", "", "not a ghost file"},
      {"garbage", std::string(300, '\x5a'), "not a ghost file"},
      {"text", "{ \"controls\": [] }\n", "not a ghost file"},
      {"header and a pose", good.substr(0, 30), "damaged (checksum mismatch)"},
      {"cut in half", good.substr(0, good.size() / 2), "damaged (checksum mismatch)"},
      {"last byte lost", good.substr(0, good.size() - 1), "damaged (checksum mismatch)"},
      {"a byte more", good + "x", "damaged (checksum mismatch)"},
      {"a bit flipped", flipped, "damaged (checksum mismatch)"},
      {"another version", version, "ghost format version 2, expected 1"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(GhostRecording::Decode(c.bytes, why)) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
  }
  // Poses that cannot be kept give no bytes rather than a wrong ghost.
  GhostRecording nan = Drive(1, 0.02);
  nan.poses[3].position.y = NAN;
  EXPECT_TRUE(nan.Encode().empty());
  GhostRecording miscounted = Drive(1, 0.02);
  miscounted.poses.pop_back();
  EXPECT_TRUE(miscounted.Encode().empty());
}

TEST(GhostFilesTest, ADamagedFileIsIgnoredWithOneLogLine) {
  rr::test::TempDir dir;
  const std::filesystem::path path = GhostFiles::PathFor(dir.Path(), "best_stunts_1");
  ASSERT_TRUE(GhostFiles::Save(path, Drive(5, 0.02)));
  const std::string good = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  for (const std::string& bad : {good.substr(0, good.size() - 9), std::string("PK\x03\x04 not a ghost")}) {
    WriteFile(path.string(), bad);
    rr::LogCapture log;
    EXPECT_FALSE(GhostFiles::Load(path));
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(log.Texts()[0].rfind("Ghost: ignoring " + path.string() + ": ", 0), 0u) << log.Texts()[0];
  }
  // No ghost yet is no news.
  rr::LogCapture log;
  EXPECT_FALSE(GhostFiles::Load(GhostFiles::PathFor(dir.Path(), "best_stunts_2")));
  EXPECT_TRUE(log.Texts().empty());
}

TEST(GhostFilesTest, AWriteCutShortLeavesTheOldGhostLoadable) {
  rr::test::TempDir dir;
  const std::filesystem::path path = GhostFiles::PathFor(dir.Path(), "best_stunts_1");
  const GhostRecording old = Drive(20, 0.02), better = Drive(15, 0.02);
  ASSERT_TRUE(GhostFiles::Save(path, old));
  const std::string bytes = better.Encode();
  for (size_t cut : {size_t(0), size_t(13), bytes.size() / 2, bytes.size() - 1}) {
    std::string why;
    rr::AtomicWriteOptions dies;
    dies.stopAfterBytes = cut;
    EXPECT_FALSE(rr::AtomicFile::Write(path, bytes, why, dies)) << cut;
    std::optional<GhostRecording> loaded = GhostFiles::Load(path);
    ASSERT_TRUE(loaded) << cut;
    EXPECT_EQ(loaded->durationUs, old.durationUs) << cut;
  }
  // The next whole write replaces it (over the temporary file the cut left behind).
  ASSERT_TRUE(GhostFiles::Save(path, better));
  EXPECT_EQ(GhostFiles::Load(path)->durationUs, better.durationUs);
  EXPECT_FALSE(std::filesystem::exists(rr::AtomicFile::TempPathOf(path)));
  EXPECT_EQ(GhostFiles::List(dir.Path()), std::vector<std::filesystem::path>{path});
}

TEST(GhostFilesTest, EachLevelAndChallengeHasItsFileInsideTheGhostFolder) {
  const std::filesystem::path data = "/data";
  struct Case {
    const char* key;
    const char* file;
  };
  for (const Case& c : {Case{"best_stunts_1", "/data/ghosts/stunts_1.ghost"},
                        Case{"best_stunts_3_time_attack", "/data/ghosts/stunts_3_time_attack.ghost"},
                        Case{"best_../../etc/passwd_1", "/data/ghosts/______etc_passwd_1.ghost"},
                        Case{"best_", "/data/ghosts/_.ghost"}})
    EXPECT_EQ(GhostFiles::PathFor(data, c.key), std::filesystem::path(c.file)) << c.key;
}

}  // namespace
