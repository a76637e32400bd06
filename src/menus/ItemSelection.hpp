// The garage, for now: the trucks of the platform one at a time, browsed with Prev and Next.
// The shown truck is the one played: browsing saves its index as "selectedItemIndex", which the
// gameplay scene reads to pick its truck, so `itemModels` must follow the gameplay scene's truck
// order. Prices, stats and unlocks come with the full garage.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/ui/Text.hpp"

#include <string>
#include <vector>

class ItemSelection : public rr::Component {
 public:
  rr::Ref<rr::Text> itemNameText;
  // The display models on the platform and their names, by truck index.
  std::vector<rr::Ref<rr::SceneObject>> itemModels;
  std::vector<std::string> itemNames;
  int currentItemIndex = 0;

  // Shows the saved truck on the platform from the start, before the garage is opened.
  void OnStart() override;

  // Takes the saved truck (an index out of range reads as the first) and shows it.
  void InitializeData();
  // Shows the truck at currentItemIndex alone and its name.
  void ShowItem();
  // The next or previous truck, round the list; it becomes the selected one.
  void NextItem();
  void PreviousItem();

  static void Reflect(rr::TypeBuilder<ItemSelection>& t);

 private:
  void Step(int by);
};
