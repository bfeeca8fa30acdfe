// The RC6-32/20/b block cipher: 32-bit words, 20 rounds, 16-byte blocks, keys of 1 to 256
// bytes. Plain functions over a context that the caller owns: key it with RC6Init, run any
// number of block operations in either direction, then clear it with RC6Burn. Blocks are
// enciphered one at a time with no chaining mode.
#pragma once

#include <cstdint>

namespace selko {

inline constexpr int kRC6BlockSize = 16;
inline constexpr int kRC6Rounds = 20;
inline constexpr int kRC6RoundKeyCount = 2 * kRC6Rounds + 4;

// A plain record, fields in this order. The block operations read only S. IV and CV are
// written by RC6Init and cleared by RC6Burn; nothing else reads them.
struct TRC6Context {
  uint8_t IV[kRC6BlockSize];      // the initial vector given to RC6Init, or zeros
  uint8_t CV[kRC6BlockSize];      // a second copy of the same bytes
  uint32_t S[kRC6RoundKeyCount];  // the round keys
};

// Keys `context` with the `keyLength` bytes at `key`, and sets IV and CV to the 16 bytes at
// `iv`, or to zeros when `iv` is null. Every field is replaced. A key length outside 1 to 256
// raises Error with kRC6KeyLengthError before the context is touched. The key's copy in the
// work area is wiped before returning.
void RC6Init(TRC6Context& context, const uint8_t* key, int32_t keyLength, const uint8_t* iv);

// Enciphers or deciphers the 16-byte block at `in` into the 16 bytes at `out`. The whole input
// is read before any output is written, so `in` and `out` may be the same bytes. The context is
// not changed.
void RC6EncryptBlock(const TRC6Context& context, const uint8_t* in, uint8_t* out);
void RC6DecryptBlock(const TRC6Context& context, const uint8_t* in, uint8_t* out);

// Sets every byte of the context to zero, with stores that the compiler cannot drop.
void RC6Burn(TRC6Context& context);

}  // namespace selko
