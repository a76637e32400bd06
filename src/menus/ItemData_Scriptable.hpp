// The garage's truck catalogue as a data file (data/trucks.json). The position in `item` is the
// truck's index everywhere: the gameplay scene's list of playable trucks follows the same order.
#pragma once

#include "menus/ItemDataInfo.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <string>
#include <vector>

class ItemData_Scriptable : public rr::DataAsset {
 public:
  std::vector<ItemDataInfo> item;

  // The data errors of the catalogue read from `file`: two trucks with one display name, or with
  // one model (the model's name keys the purchase, so they would be bought together).
  std::vector<std::string> Check(const std::string& file) const;

  static void Reflect(rr::RecordBuilder<ItemData_Scriptable>& r);
};
