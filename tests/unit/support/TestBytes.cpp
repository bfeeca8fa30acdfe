/*
 * Makes and takes apart zlib streams, reporting a mismatch as a non-fatal test failure so that the
 * caller still gets a result. StoredBlocks walks the block headers by hand, and CountStoredBlocks
 * adds up the lengths it finds.
 */
#include "support/TestBytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>

namespace selko::test {

std::string Compress(const std::string& bytes, int level) {
  // The worst-case size goes in as capacity; compress2 replaces it with the length written, to
  // which `out` is then cut.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                      reinterpret_cast<const Bytef*>(bytes.data()),
                      static_cast<uLong>(bytes.size()), level),
            Z_OK);
  out.resize(size);
  return out;
}

std::string Decompress(const std::string& stream) {
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  int result = Z_OK;
  char buffer[1 << 16];
  // A truncated stream ends the loop too: with no input left, inflate returns Z_BUF_ERROR rather
  // than Z_OK.
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  EXPECT_EQ(result, Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u) << "bytes follow the zlib stream";
  inflateEnd(&z);
  return out;
}

std::vector<std::pair<size_t, size_t>> StoredBlocks(const std::string& stream) {
  std::vector<std::pair<size_t, size_t>> blocks;
  // Skips the two-byte zlib header.
  size_t position = 2;
  bool last = false;
  while (!last) {
    if (position + 5 > stream.size()) {
      ADD_FAILURE() << "stream ends inside a block header";
      return blocks;
    }
    auto byte = [&](size_t i) { return static_cast<unsigned char>(stream[position + i]); };
    // Bit 0 marks the last block, bits 1 and 2 give the type, zero for stored.
    EXPECT_EQ(byte(0) & 0x06, 0) << "block " << blocks.size() << " is not a stored block";
    last = byte(0) & 1;
    unsigned length = byte(1) | byte(2) << 8;
    unsigned complement = byte(3) | byte(4) << 8;
    // Length 5 is stored as 05 00 FA FF: 0x0005 ^ 0xFFFF is 0xFFFA.
    EXPECT_EQ(length ^ 0xFFFFu, complement);
    blocks.emplace_back(position + 5, length);
    position += 5 + length;
  }
  // Also catches a last block whose length runs past the end.
  EXPECT_EQ(position + 4, stream.size());
  return blocks;
}

size_t CountStoredBlocks(const std::string& stream, size_t payload) {
  size_t carried = 0;
  auto blocks = StoredBlocks(stream);
  for (const auto& block : blocks) carried += block.second;
  EXPECT_EQ(carried, payload);
  return blocks.size();
}

std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed * 2654435761u + 12345u;
  for (auto& c : bytes) {
    state = state * 1664525u + 1013904223u;
    // Takes the top byte because the low bits of such a generator repeat quickly; the lowest
    // merely alternates.
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

}  // namespace selko::test
