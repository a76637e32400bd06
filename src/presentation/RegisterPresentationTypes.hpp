// Lists the presentation and scene loading subsystem's components in the registry.
#pragma once

void RegisterPresentationTypes();
