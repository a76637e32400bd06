// Lists the ads and online services subsystem's components in the registry.
#pragma once

void RegisterAdsTypes();
