/*
 * Checks the catalogue by comparing each truck with those before it, reports at most one error per
 * truck, and registers the list for loading.
 */
#include "menus/ItemData_Scriptable.hpp"

#include <fmt/format.h>

std::vector<std::string> ItemData_Scriptable::Check(const std::string& file) const {
  std::vector<std::string> errors;
  for (size_t i = 0; i < item.size(); ++i)
    for (size_t earlier = 0; earlier < i; ++earlier) {
      if (item[i].itemName == item[earlier].itemName) {
        errors.push_back(fmt::format("{}: /item/{}/itemName: \"{}\" is already the name of /item/{}", file, i,
                                     item[i].itemName, earlier));
        // One clash is enough: names A, B, A, A give errors for trucks 2 and 3, both pointing at
        // 0.
        break;
      }
      const std::string model = item[i].itemGObj.Name();
      // An empty model name is no clash, so several trucks may lack a model.
      if (!model.empty() && model == item[earlier].itemGObj.Name()) {
        errors.push_back(fmt::format("{}: /item/{}/itemGObj: the model \"{}\" is already the model of /item/{}", file,
                                     i, model, earlier));
        break;
      }
    }
  return errors;
}

void ItemData_Scriptable::Reflect(rr::RecordBuilder<ItemData_Scriptable>& r) {
  r.Field("item", &ItemData_Scriptable::item);
}
