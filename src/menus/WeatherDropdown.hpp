// The free-roam weather choice beside the mode buttons: its drop-down's position (Day, Night,
// Rain, Snow, Day-night cycle) is saved as "weather_Selected" ("day", "night", "raining",
// "snowfall", "auto"), which the free-roam scene's time manager reads. It shows the saved
// choice when the menu opens (Day when none is saved).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/ui/Dropdown.hpp"

class WeatherDropdown : public rr::Component {
 public:
  rr::Ref<rr::Dropdown> dropdown;  // this object's own when unset

  void OnStart() override;
  // The drop-down's onChange calls it with the new position.
  void SetWeather(int index);

  static void Reflect(rr::TypeBuilder<WeatherDropdown>& t);
};
