// The RC6 key under which stored passwords are enciphered. Its value is a setting of the build
// (it must equal the key of the tool that protected the existing files) and reaches the module
// at run time as text; no source file holds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace selko {

inline constexpr int kPasswordKeyLength = 16;

// Wiped when destroyed, so that no copy of the key outlives its use.
struct TPasswordKey {
  uint8_t bytes[kPasswordKeyLength];

  ~TPasswordKey();
};

// The key written as exactly 32 hexadecimal digits, upper or lower case, with nothing around
// them. Any other text gives no key.
std::optional<TPasswordKey> ParsePasswordKey(std::string_view hex);

}  // namespace selko
