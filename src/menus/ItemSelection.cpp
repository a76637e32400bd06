#include "menus/ItemSelection.hpp"

#include "core/SavedProgress.hpp"
#include "platform/engine/core/SceneObject.hpp"

void ItemSelection::OnStart() { InitializeData(); }

void ItemSelection::InitializeData() {
  const int saved = SavedProgress::GetInt("selectedItemIndex", 0);
  currentItemIndex = saved >= 0 && saved < static_cast<int>(itemModels.size()) ? saved : 0;
  ShowItem();
}

void ItemSelection::ShowItem() {
  for (size_t i = 0; i < itemModels.size(); ++i)
    if (rr::SceneObject* model = itemModels[i].Get()) model->SetActive(static_cast<int>(i) == currentItemIndex);
  if (itemNameText && currentItemIndex >= 0 && currentItemIndex < static_cast<int>(itemNames.size()))
    itemNameText->SetText(itemNames[static_cast<size_t>(currentItemIndex)]);
}

void ItemSelection::NextItem() { Step(1); }

void ItemSelection::PreviousItem() { Step(-1); }

void ItemSelection::Step(int by) {
  const int count = static_cast<int>(itemModels.size());
  if (count == 0) return;
  currentItemIndex = ((currentItemIndex + by) % count + count) % count;
  SavedProgress::SetInt("selectedItemIndex", currentItemIndex);
  ShowItem();
}

void ItemSelection::Reflect(rr::TypeBuilder<ItemSelection>& t) {
  t.Field("itemNameText", &ItemSelection::itemNameText)
      .Field("itemModels", &ItemSelection::itemModels)
      .Field("itemNames", &ItemSelection::itemNames)
      .Field("currentItemIndex", &ItemSelection::currentItemIndex)
      .Op("InitializeData", &ItemSelection::InitializeData)
      .Op("ShowItem", &ItemSelection::ShowItem)
      .Op("NextItem", &ItemSelection::NextItem)
      .Op("PreviousItem", &ItemSelection::PreviousItem);
}
