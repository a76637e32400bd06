// Lists the world actors subsystem's components in the registry.
#pragma once

void RegisterWorldTypes();
