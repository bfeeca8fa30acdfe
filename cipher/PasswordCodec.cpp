/*
 * Converts passwords to hexadecimal text and back, one cipher block per 32-digit group. Both
 * directions key a context for the length of the call and pass the password bytes through a block
 * that is wiped on leaving. Since no block depends on another, decoding can skip a bad group and
 * carry on with the next.
 */
#include "cipher/PasswordCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/HexDigits.h"
#include "cipher/RC6.h"
#include "cipher/SecureWipe.h"

namespace selko {

namespace {

constexpr std::size_t kBlockSize = kRC6BlockSize;
constexpr std::size_t kGroupLength = 2 * kBlockSize;

// A cipher context keyed with the password key for the length of one call, and burnt on every
// way out of it, an exception from a growing result included.
class KeyedContext {
 public:
  // The initial vector is null because blocks are not chained here; RC6Init then stores zeros.
  explicit KeyedContext(const TPasswordKey& key) {
    RC6Init(context_, key.bytes, kPasswordKeyLength, nullptr);
  }
  ~KeyedContext() { RC6Burn(context_); }
  KeyedContext(const KeyedContext&) = delete;
  KeyedContext& operator=(const KeyedContext&) = delete;

  const TRC6Context& Get() const { return context_; }

 private:
  TRC6Context context_;
};

// A 16-byte block of password bytes, wiped when it goes out of scope.
struct PlainBlock {
  uint8_t bytes[kBlockSize] = {};

  PlainBlock() = default;
  PlainBlock(const PlainBlock&) = delete;
  PlainBlock& operator=(const PlainBlock&) = delete;
  ~PlainBlock() { SecureWipe(bytes, sizeof bytes); }
};

}  // namespace

void EncodePassword(const TPasswordKey& key, const std::string& password, std::string& result) {
  result.clear();
  if (password.empty()) return;

  // Rounds up to whole blocks: 17 bytes give (17 + 15) / 16 = 2 blocks, so 64 characters are
  // reserved.
  const std::size_t blockCount = (password.size() + kBlockSize - 1) / kBlockSize;
  result.reserve(blockCount * kGroupLength);

  KeyedContext context(key);
  PlainBlock block;
  uint8_t cipher[kBlockSize];
  for (std::size_t offset = 0; offset < password.size(); offset += kBlockSize) {
    const std::size_t count = std::min(kBlockSize, password.size() - offset);
    // Without this fill, a short last block would be padded with bytes of the block before it.
    std::fill(std::begin(block.bytes), std::end(block.bytes), uint8_t{0});
    std::copy_n(reinterpret_cast<const uint8_t*>(password.data()) + offset, count, block.bytes);
    RC6EncryptBlock(context.Get(), block.bytes, cipher);
    for (uint8_t byte : cipher) AppendUpperHex(result, byte, 2);
  }
}

void DecodePassword(const TPasswordKey& key, const std::string& stored, std::string& result) {
  if (stored.empty()) return;

  KeyedContext context(key);
  PlainBlock block;
  const std::string_view text(stored);
  for (std::size_t offset = 0; offset < text.size(); offset += kGroupLength) {
    const std::string_view group = text.substr(offset, kGroupLength);
    // The last group may be short, since substr stops at the end of the text: 40 characters give
    // one full group and one of 8, which is skipped.
    if (group.size() < kGroupLength || !ParseHexPairs(group, block.bytes, kBlockSize)) continue;
    RC6DecryptBlock(context.Get(), block.bytes, block.bytes);
    // With no zero byte in the block, find returns the end and all 16 bytes are appended.
    const uint8_t* end = std::find(std::begin(block.bytes), std::end(block.bytes), uint8_t{0});
    result.append(reinterpret_cast<const char*>(block.bytes), end - block.bytes);
  }
}

}  // namespace selko
