/*
 * Clears memory byte by byte, so the data needs no particular alignment.
 */
#include "cipher/SecureWipe.h"

namespace selko {

void SecureWipe(void* data, std::size_t size) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = 0;
  }
}

}  // namespace selko
