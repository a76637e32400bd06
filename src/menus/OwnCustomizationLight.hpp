// The lights of the customisation panel: swatch n sets the colour ("_Color") of material
// `GetMaterial` n to `ApplyColor` n; the truck's own colour is remembered from `allMat`.
#pragma once

#include "menus/SwatchShop.hpp"

class OwnCustomizationLight : public SwatchShop {
 public:
  std::vector<rr::Color> ApplyColor;
  rr::Color getColor = rr::Color::White();

  static void Reflect(rr::TypeBuilder<OwnCustomizationLight>& t);

 protected:
  bool HasLook(int n) const override { return n >= 0 && size_t(n) < ApplyColor.size(); }
  void Remember() override;
  void Preview(int n) override;
  void PutBack() override;
  bool NoticeFirst() const override { return true; }
};
