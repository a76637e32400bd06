#include "core/BestTimes.hpp"

#include "core/SavedProgress.hpp"

#include <fmt/format.h>

#include <cmath>

namespace BestTimes {

std::string Key(std::string_view mode, int level, std::string_view challenge) {
  std::string key = fmt::format("best_{}_{}", mode, level);
  if (challenge.empty() || challenge == "normal") return key;
  key += '_';
  for (char c : challenge) key += c == ' ' ? '_' : c;
  return key;
}

std::optional<float> Best(std::string_view key) {
  if (!SavedProgress::HasKey(key)) return std::nullopt;
  const float best = SavedProgress::GetFloat(key, 0);
  // A bad saved value (not a positive time) counts as no best, so a real time replaces it.
  if (!std::isfinite(best) || best <= 0) return std::nullopt;
  return best;
}

bool Record(std::string_view key, float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return false;
  const std::optional<float> best = Best(key);
  if (best && *best <= seconds) return false;
  SavedProgress::SetFloat(key, seconds);
  return true;
}

Medal MedalFor(float seconds, const MedalTimes& times) {
  if (!std::isfinite(seconds) || seconds <= 0) return Medal::None;
  auto within = [seconds](float limit) { return limit > 0 && seconds <= limit; };
  if (within(times.gold)) return Medal::Gold;
  if (within(times.silver)) return Medal::Silver;
  if (within(times.bronze)) return Medal::Bronze;
  return Medal::None;
}

std::string_view MedalName(Medal medal) {
  switch (medal) {
    case Medal::Gold: return "Gold";
    case Medal::Silver: return "Silver";
    case Medal::Bronze: return "Bronze";
    case Medal::None: break;
  }
  return "";
}

std::string Format(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  const long hundredths = std::lround(static_cast<double>(seconds) * 100.0);
  return fmt::format("{}:{:02}.{:02}", hundredths / 6000, (hundredths / 100) % 60, hundredths % 100);
}

}  // namespace BestTimes
