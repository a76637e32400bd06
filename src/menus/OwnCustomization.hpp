// The paint of the customisation panel: swatch n puts `ApplyTexture` n as the main texture
// ("_MainTex") of material `GetMaterial` n; the truck's own texture is remembered from `allMat`.
#pragma once

#include "menus/SwatchShop.hpp"
#include "platform/engine/presentation/Texture.hpp"

class OwnCustomization : public SwatchShop {
 public:
  std::vector<rr::AssetRef<rr::Texture>> ApplyTexture;
  rr::AssetRef<rr::Texture> getCurrentTextur;

  static void Reflect(rr::TypeBuilder<OwnCustomization>& t);

 protected:
  bool HasLook(int n) const override { return n >= 0 && size_t(n) < ApplyTexture.size(); }
  void Remember() override;
  void Preview(int n) override;
  void PutBack() override;
};
