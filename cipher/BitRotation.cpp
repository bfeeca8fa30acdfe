/*
 * Reduces each rotation count to 0 to 31, since the cipher passes whole 32-bit words as counts.
 */
#include "cipher/BitRotation.h"

#include <bit>

namespace selko {

uint32_t RotateLeft32(uint32_t value, uint32_t count) {
  return std::rotl(value, static_cast<int>(count & 31u));
}

uint32_t RotateRight32(uint32_t value, uint32_t count) {
  return std::rotr(value, static_cast<int>(count & 31u));
}

}  // namespace selko
