// PointerReceiver is an interface; its hooks do nothing by default (see the header).
#include "platform/engine/ui/PointerReceiver.hpp"
