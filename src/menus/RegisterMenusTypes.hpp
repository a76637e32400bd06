// Lists the menus, garage and progression subsystem's components in the registry.
#pragma once

void RegisterMenusTypes();
