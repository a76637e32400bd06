/*
 * Switching the component off runs the banner check that GlobalValues shares program-wide.
 */
#include "menus/EnableAds.hpp"

#include "menus/GlobalValues.hpp"

void EnableAds::OnDisable() { GlobalValues::HideBannerMR(); }
