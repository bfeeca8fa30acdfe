// The mark of the web that a file made from another one carries.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace selko {

// Gives `to`, a file made from `from`, the mark of the web that `from` carries, so that what
// opens `to` treats it as coming from where `from` came from. A mark that cannot be copied whole
// gives `to` a mark of the internet zone instead. A file without a mark passes on the zone that
// the system gives its path when that is the internet or the restricted zone (a file on such a
// share). False when `to` should carry a mark and none could be written.
bool PassOnMarkOfTheWeb(FileSystem& files, const std::string& from, const std::string& to);

}  // namespace selko
