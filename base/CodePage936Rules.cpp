/*
 * Lowers capitals in place in a copy, at the positions the double-byte walk reports, so length
 * never changes.
 */
#include "base/CodePage936Rules.h"

namespace selko {

std::string LowerCased(std::string_view text) {
  std::string lower(text);
  ForEachSingleByte(text, [&](size_t i, unsigned char byte) {
    if (byte >= 'A' && byte <= 'Z') lower[i] = static_cast<char>(byte - 'A' + 'a');
  });
  return lower;
}

}  // namespace selko
