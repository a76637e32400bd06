/*
 * Reads, replaces and puts back the colour of the light materials.
 */
#include "menus/OwnCustomizationLight.hpp"

void OwnCustomizationLight::Remember() {
  const int truck = Truck();
  // When the truck has no entry in `allMat`, `getColor` keeps its last value, white at first.
  if (truck >= 0 && size_t(truck) < allMat.size() && allMat[size_t(truck)])
    getColor = allMat[size_t(truck)]->GetColor("_Color");
}

void OwnCustomizationLight::Preview(int n) {
  if (rr::Material* m = MaterialOf(n); m && HasLook(n)) m->SetColor("_Color", ApplyColor[size_t(n)]);
}

// Writes to the material of `getNo`, using the colour Remember took.
void OwnCustomizationLight::PutBack() {
  if (rr::Material* m = MaterialOf(getNo)) m->SetColor("_Color", getColor);
}

void OwnCustomizationLight::Reflect(rr::TypeBuilder<OwnCustomizationLight>& t) {
  ReflectShared(t);
  t.Field("ApplyColor", &OwnCustomizationLight::ApplyColor).Field("getColor", &OwnCustomizationLight::getColor);
}
