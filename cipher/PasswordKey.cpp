#include "cipher/PasswordKey.h"

#include "cipher/HexDigits.h"
#include "cipher/SecureWipe.h"

namespace selko {

TPasswordKey::~TPasswordKey() {
  SecureWipe(bytes, sizeof bytes);
}

std::optional<TPasswordKey> ParsePasswordKey(std::string_view hex) {
  if (hex.size() != 2 * kPasswordKeyLength) return std::nullopt;
  std::optional<TPasswordKey> key(std::in_place);
  for (int n = 0; n < kPasswordKeyLength; ++n) {
    const int high = HexDigitValue(hex[2 * n]);
    const int low = HexDigitValue(hex[2 * n + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    key->bytes[n] = static_cast<uint8_t>(high << 4 | low);
  }
  return key;
}

}  // namespace selko
