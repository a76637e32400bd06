// Lists the gameplay subsystem's components, records and data assets in the registry.
#pragma once

void RegisterGameplayTypes();
