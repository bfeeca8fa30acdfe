// Clearing of key material and deciphered text.
#pragma once

#include <cstddef>

namespace selko {

// Sets `size` bytes at `data` to zero. Unlike memset, the stores are made through a volatile
// pointer, so the compiler cannot drop them when the memory is not read again afterwards, which
// is exactly the case for a buffer wiped just before it goes out of scope.
void SecureWipe(void* data, std::size_t size);

}  // namespace selko
