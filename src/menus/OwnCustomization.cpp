/*
 * Reads, replaces and puts back the main texture of the swatch materials.
 */
#include "menus/OwnCustomization.hpp"

void OwnCustomization::Remember() {
  // A truck outside `allMat`, or an empty slot there, leaves the previously remembered texture as
  // it was.
  const int truck = Truck();
  if (truck >= 0 && size_t(truck) < allMat.size() && allMat[size_t(truck)])
    getCurrentTextur = allMat[size_t(truck)]->GetTexture("_MainTex");
}

void OwnCustomization::Preview(int n) {
  if (rr::Material* m = MaterialOf(n); m && HasLook(n)) m->SetTexture("_MainTex", ApplyTexture[size_t(n)]);
}

// Writes to the material of `getNo`, using the texture Remember took.
void OwnCustomization::PutBack() {
  if (rr::Material* m = MaterialOf(getNo)) m->SetTexture("_MainTex", getCurrentTextur);
}

void OwnCustomization::Reflect(rr::TypeBuilder<OwnCustomization>& t) {
  ReflectShared(t);
  t.Field("ApplyTexture", &OwnCustomization::ApplyTexture)
      .Field("getCurrentTextur", &OwnCustomization::getCurrentTextur);
}
