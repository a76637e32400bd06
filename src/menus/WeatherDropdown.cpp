/*
 * Turns a drop-down position into a saved word and back through one shared list, so the order of
 * kWeathers has to match the order of the drop-down's entries.
 */
#include "menus/WeatherDropdown.hpp"

#include "core/SavedProgress.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"

#include <array>
#include <string_view>

namespace {
constexpr const char* kWeatherKey = "weather_Selected";
constexpr std::array<std::string_view, 5> kWeathers{"day", "night", "raining", "snowfall", "auto"};
}  // namespace

void WeatherDropdown::OnStart() {
  rr::Dropdown* d = dropdown ? dropdown.Get() : Owner().GetComponent<rr::Dropdown>();
  if (!d) return;
  const std::string saved = SavedProgress::GetString(kWeatherKey, "day");
  for (size_t i = 0; i < kWeathers.size(); ++i)
    if (kWeathers[i] == saved) d->SetValueQuietly(static_cast<int>(i));
}

void WeatherDropdown::SetWeather(int index) {
  if (index < 0 || index >= static_cast<int>(kWeathers.size())) {
    rr::Log::Warn("No weather at position {}", index);
    return;
  }
  SavedProgress::SetString(kWeatherKey, kWeathers[static_cast<size_t>(index)]);
}

void WeatherDropdown::Reflect(rr::TypeBuilder<WeatherDropdown>& t) {
  t.Field("dropdown", &WeatherDropdown::dropdown).Op("SetWeather", &WeatherDropdown::SetWeather);
}
