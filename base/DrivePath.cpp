/*
 * Checks the three leading characters, then searches for another colon from index 2, just past the
 * drive's own at index 1.
 */
#include "base/DrivePath.h"

namespace selko {

bool IsDriveAbsolutePath(std::string_view path) {
  if (path.size() < 3) return false;
  const char drive = path[0];
  const bool letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
  if (!letter || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) return false;
  return path.find(':', 2) == std::string_view::npos;
}

}  // namespace selko
