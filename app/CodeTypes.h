// The types of document that run code when they are opened: scripts, shortcuts, installers,
// help files and the like. A document of such a type is opened only when the user says so.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace selko {

// True for `extension` (".js", any ASCII case) when it is on the module's own list or the
// system rates it as dangerous.
bool RunsCode(System& system, const std::string& extension);

}  // namespace selko
