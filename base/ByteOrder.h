// Little-endian integers, the byte order of every number the module stores or reads: the
// container's lengths and size, the protected program's tail length and RC6's words.
#pragma once

#include <cstddef>
#include <type_traits>

namespace selko {

// The integer whose sizeof(Integer) bytes start at `bytes`, least significant first.
template <typename Integer>
constexpr Integer LoadLittleEndian(const unsigned char* bytes) {
  using Bits = std::make_unsigned_t<Integer>;
  Bits bits = 0;
  for (size_t i = sizeof(Integer); i-- > 0;) bits = static_cast<Bits>(bits << 8 | bytes[i]);
  return static_cast<Integer>(bits);
}

// Writes the sizeof(Integer) bytes of `value` to `bytes`, least significant first.
template <typename Integer>
constexpr void StoreLittleEndian(Integer value, unsigned char* bytes) {
  auto bits = static_cast<std::make_unsigned_t<Integer>>(value);
  for (size_t i = 0; i < sizeof(Integer); ++i) bytes[i] = static_cast<unsigned char>(bits >> 8 * i);
}

}  // namespace selko
