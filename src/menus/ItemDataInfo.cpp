/*
 * Registers the record's fields under the names that catalogue data uses, so renaming a string
 * here cuts off data written with the old name.
 */
#include "menus/ItemDataInfo.hpp"

void ItemDataInfo::Reflect(rr::RecordBuilder<ItemDataInfo>& r) {
  r.Field("itemName", &ItemDataInfo::itemName)
      .Field("itemGObj", &ItemDataInfo::itemGObj)
      .Field("itemCoin_Cost", &ItemDataInfo::itemCoin_Cost)
      .Field("itemAd_Cost", &ItemDataInfo::itemAd_Cost)
      .Field("speed", &ItemDataInfo::speed)
      .Field("grip", &ItemDataInfo::grip)
      .Field("nitro", &ItemDataInfo::nitro)
      .Field("handling", &ItemDataInfo::handling)
      .Field("instantiatingPos", &ItemDataInfo::instantiatingPos)
      .Field("instantiatingRot", &ItemDataInfo::instantiatingRot);
}
