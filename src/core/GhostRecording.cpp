#include "core/GhostRecording.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr char kMagic[7] = {'R', 'R', 'G', 'H', 'O', 'S', 'T'};
constexpr uint8_t kVersion = 1;
constexpr size_t kHeaderBytes = sizeof kMagic + 1 + 3 * 4;
constexpr size_t kCrcBytes = 4;
constexpr double kPositionUnits = 1000.0;  // millimetres
constexpr double kRotationUnits = 32767.0;
constexpr int kNumbersPerPose = 7;

uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

uint32_t GetU32(std::string_view in, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in[at + size_t(i)])) << (8 * i);
  return v;
}

void PutVarint(std::string& out, int64_t v) {
  uint64_t z = (uint64_t(v) << 1) ^ uint64_t(v >> 63);
  while (z >= 0x80) {
    out += char((z & 0x7F) | 0x80);
    z >>= 7;
  }
  out += char(z);
}

// A zigzag varint of at most ten bytes; false when the bytes run out or it is longer.
bool GetVarint(std::string_view in, size_t& at, int64_t& v) {
  uint64_t z = 0;
  for (int shift = 0; shift < 70; shift += 7) {
    if (at >= in.size()) return false;
    const uint8_t b = uint8_t(in[at++]);
    z |= uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) {
      v = int64_t(z >> 1) ^ -int64_t(z & 1);
      return true;
    }
  }
  return false;
}

using Numbers = std::array<int64_t, kNumbersPerPose>;

GhostPose Between(const GhostPose& a, const GhostPose& b, double f) {
  const float t = float(std::clamp(f, 0.0, 1.0));
  return {rr::Lerp(a.position, b.position, t), rr::Slerp(a.rotation, b.rotation, t)};
}

}  // namespace

size_t GhostRecording::PoseCountFor(int64_t durationUs, int64_t intervalUs) {
  if (durationUs <= 0 || intervalUs <= 0) return 1;
  return size_t((durationUs + intervalUs - 1) / intervalUs) + 1;
}

int64_t GhostRecording::TimeOfUs(size_t i) const { return std::min(int64_t(i) * intervalUs, durationUs); }

GhostPose GhostRecording::PoseAt(float seconds) const {
  if (poses.empty()) return {};
  const double us = double(seconds) * 1e6;
  if (!(us > 0) || poses.size() == 1) return poses.front();
  if (us >= double(durationUs)) return poses.back();
  const size_t i = std::min(size_t(us / double(intervalUs)), poses.size() - 2);
  const double t0 = double(TimeOfUs(i)), t1 = double(TimeOfUs(i + 1));
  return Between(poses[i], poses[i + 1], t1 > t0 ? (us - t0) / (t1 - t0) : 1.0);
}

std::string GhostRecording::Encode() const {
  if (intervalUs <= 0 || intervalUs > UINT32_MAX || durationUs < 0 || durationUs > kMaxDurationUs) return {};
  if (poses.size() != PoseCountFor(durationUs, intervalUs)) return {};
  std::string out(kMagic, sizeof kMagic);
  out += char(kVersion);
  PutU32(out, uint32_t(intervalUs));
  PutU32(out, uint32_t(durationUs));
  PutU32(out, uint32_t(poses.size()));
  Numbers prev{};
  rr::Quat prevRotation;
  for (const GhostPose& p : poses) {
    Numbers n{};
    const float coords[3] = {p.position.x, p.position.y, p.position.z};
    for (int i = 0; i < 3; ++i) {
      if (!std::isfinite(coords[i]) || std::fabs(coords[i]) > kMaxCoordinate) return {};
      n[size_t(i)] = std::llround(double(coords[i]) * kPositionUnits);
    }
    rr::Quat q = p.rotation.Normalized();
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) return {};
    // q and -q are the same turn: keep the sign of the pose before, so the differences stay small.
    if (rr::Dot(q, prevRotation) < 0) q = {-q.x, -q.y, -q.z, -q.w};
    prevRotation = q;
    const float parts[4] = {q.x, q.y, q.z, q.w};
    for (int i = 0; i < 4; ++i)
      n[size_t(3 + i)] = std::clamp<int64_t>(std::llround(double(parts[i]) * kRotationUnits), -32767, 32767);
    for (size_t i = 0; i < n.size(); ++i) PutVarint(out, n[i] - prev[i]);
    prev = n;
  }
  PutU32(out, Crc32(out));
  return out;
}

std::optional<GhostRecording> GhostRecording::Decode(std::string_view bytes, std::string& why) {
  if (bytes.size() < kHeaderBytes + kCrcBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    why = "not a ghost file";
    return std::nullopt;
  }
  if (uint8_t(bytes[sizeof kMagic]) != kVersion) {
    why = "ghost format version " + std::to_string(uint8_t(bytes[sizeof kMagic])) + ", expected " +
          std::to_string(kVersion);
    return std::nullopt;
  }
  const std::string_view body = bytes.substr(0, bytes.size() - kCrcBytes);
  if (GetU32(bytes, body.size()) != Crc32(body)) {
    why = "damaged (checksum mismatch)";
    return std::nullopt;
  }
  GhostRecording rec;
  rec.intervalUs = GetU32(bytes, sizeof kMagic + 1);
  rec.durationUs = GetU32(bytes, sizeof kMagic + 5);
  const uint32_t count = GetU32(bytes, sizeof kMagic + 9);
  if (rec.intervalUs <= 0 || rec.durationUs > kMaxDurationUs ||
      count != PoseCountFor(rec.durationUs, rec.intervalUs)) {
    why = "damaged (its header does not add up)";
    return std::nullopt;
  }
  // Each pose takes at least one byte per number: a count beyond that cannot be in the file.
  if (size_t(count) * kNumbersPerPose > body.size() - kHeaderBytes) {
    why = "damaged (shorter than its pose count)";
    return std::nullopt;
  }
  rec.poses.reserve(count);
  size_t at = kHeaderBytes;
  Numbers n{};
  for (uint32_t k = 0; k < count; ++k) {
    for (size_t i = 0; i < n.size(); ++i) {
      int64_t d = 0;
      if (!GetVarint(body, at, d)) {
        why = "damaged (pose " + std::to_string(k) + " is cut short)";
        return std::nullopt;
      }
      n[i] += d;
    }
    for (size_t i = 0; i < 3; ++i)
      if (std::llabs(n[i]) > std::llround(double(kMaxCoordinate) * kPositionUnits)) {
        why = "damaged (pose " + std::to_string(k) + " is out of range)";
        return std::nullopt;
      }
    for (size_t i = 3; i < n.size(); ++i)
      if (std::llabs(n[i]) > 32767) {
        why = "damaged (pose " + std::to_string(k) + " is out of range)";
        return std::nullopt;
      }
    GhostPose p;
    p.position = {float(double(n[0]) / kPositionUnits), float(double(n[1]) / kPositionUnits),
                  float(double(n[2]) / kPositionUnits)};
    const rr::Quat q{float(double(n[3]) / kRotationUnits), float(double(n[4]) / kRotationUnits),
                     float(double(n[5]) / kRotationUnits), float(double(n[6]) / kRotationUnits)};
    if (rr::Dot(q, q) < 0.5f) {
      why = "damaged (pose " + std::to_string(k) + " has no rotation)";
      return std::nullopt;
    }
    p.rotation = q.Normalized();
    rec.poses.push_back(p);
  }
  if (at != body.size()) {
    why = "damaged (bytes after the last pose)";
    return std::nullopt;
  }
  return rec;
}

// --- Recorder ---

void GhostRecorder::Begin(const GhostPose& pose) {
  rec_ = GhostRecording{};
  rec_.poses.push_back(pose);
  begun_ = true;
  tooLong_ = false;
  lastUs_ = 0;
  last_ = pose;
}

void GhostRecorder::FillUpTo(int64_t us, const GhostPose& pose, bool inclusive) {
  for (;;) {
    const int64_t g = int64_t(rec_.poses.size()) * rec_.intervalUs;
    if (inclusive ? g > us : g >= us) break;
    rec_.poses.push_back(us > lastUs_ ? Between(last_, pose, double(g - lastUs_) / double(us - lastUs_)) : pose);
  }
}

void GhostRecorder::Add(float seconds, const GhostPose& pose) {
  if (!begun_ || tooLong_) return;
  const int64_t us = std::max(lastUs_, int64_t(std::llround(double(seconds) * 1e6)));
  if (us > GhostRecording::kMaxDurationUs) {
    tooLong_ = true;
    rec_.poses.clear();
    return;
  }
  FillUpTo(us, pose, true);
  lastUs_ = us;
  last_ = pose;
}

std::optional<GhostRecording> GhostRecorder::Finish(float seconds, const GhostPose& pose) {
  if (!begun_) return std::nullopt;
  begun_ = false;
  const int64_t us = std::max(lastUs_, int64_t(std::llround(double(seconds) * 1e6)));
  if (tooLong_ || us > GhostRecording::kMaxDurationUs) return std::nullopt;
  // Only times before the end are on the fixed grid; the end's own pose comes last.
  while (rec_.poses.size() > 1 && int64_t(rec_.poses.size() - 1) * rec_.intervalUs >= us) rec_.poses.pop_back();
  if (us == 0) rec_.poses.clear();
  else FillUpTo(us, pose, false);
  rec_.poses.push_back(pose);
  rec_.durationUs = us;
  return std::move(rec_);
}
