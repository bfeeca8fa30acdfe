/*
 * Accepts key text by its length first, then by its digits, and wipes each key object on
 * destruction.
 */
#include "cipher/PasswordKey.h"

#include "base/HexDigits.h"
#include "cipher/SecureWipe.h"

namespace selko {

TPasswordKey::~TPasswordKey() {
  SecureWipe(bytes, sizeof bytes);
}

std::optional<TPasswordKey> ParsePasswordKey(std::string_view hex) {
  if (hex.size() != 2 * kPasswordKeyLength) return std::nullopt;
  // Filled in place, without a temporary key.
  std::optional<TPasswordKey> key(std::in_place);
  if (!ParseHexPairs(hex, key->bytes, kPasswordKeyLength)) return std::nullopt;
  return key;
}

}  // namespace selko
