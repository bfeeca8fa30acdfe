// Bytes for the tests of the formats: patterned content, and zlib streams made and read by zlib
// itself rather than by the module's own streams.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace selko::test {

// A zlib stream of `bytes`, made by zlib itself at the given level.
std::string Compress(const std::string& bytes, int level = 6);

// The decompressed bytes of a complete zlib stream, checked by zlib itself.
std::string Decompress(const std::string& stream);

// The stored blocks of a level-0 zlib stream, as (offset of the data, length) pairs. Checks that
// the stream is exactly the zlib header, stored blocks up to the last one and the Adler-32 value.
std::vector<std::pair<size_t, size_t>> StoredBlocks(const std::string& stream);

// The number of stored blocks, checking that they carry `payload` bytes in all.
size_t CountStoredBlocks(const std::string& stream, size_t payload);

// `size` bytes that follow no simple rule, the same for the same seed.
std::string Pattern(size_t size, unsigned seed = 1);

}  // namespace selko::test
