// The types of document that run code when they are opened: scripts, shortcuts, installers,
// help files and the like. A document of such a type is opened only when the user says so.
#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace selko {

// True for `extension` (".js", any ASCII case) when it is on the module's own list or the
// system rates it as dangerous.
bool RunsCode(Shell& shell, const std::string& extension);

// `name` as the user is shown it in a question: without control characters (a line break could
// push the rest out of sight, a NUL end the text early), and, when longer than 64 bytes, its
// first and last 30 bytes or a little less (whole characters) with an omission mark between
// them.
std::string ShownName(std::string_view name);

}  // namespace selko
