// The 32-bit rotations of the RC6 cipher.
#pragma once

#include <cstdint>

namespace selko {

// Rotates `value` left by `count` bits. Only the low five bits of the count matter, so a count
// of 32 or more acts as the count modulo 32 and a count of 0 or 32 returns the value unchanged.
uint32_t RotateLeft32(uint32_t value, uint32_t count);

// The same, rotating right.
uint32_t RotateRight32(uint32_t value, uint32_t count);

}  // namespace selko
