/*
 * Maps each operation kind to its fixed name through a table indexed by the enumerator's value.
 */
#include "support/FileOperation.h"

#include <cstddef>

namespace selko::test {

const char* NameOf(OpKind kind) {
  static const char* const names[] = {
      "open",   "read",         "write", "flush",        "seek",   "size",   "exists",
      "delete", "rename",       "copy",  "replace",      "find",   "stamp",  "identity",
      "hold",   "zone",         "mkdir", "owner",        "marked", "rights", "space",
      "probe",  "claim-marker", "pause", "start-process"};
  // Checks only the count (24 + 1 = 25 names), so names must also follow the enumerators' order.
  static_assert(sizeof(names) / sizeof(names[0]) == static_cast<size_t>(OpKind::StartProcess) + 1);
  return names[static_cast<size_t>(kind)];
}

}  // namespace selko::test
