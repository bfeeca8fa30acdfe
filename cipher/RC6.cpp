/*
 * Expands a key into 44 round keys and uses them to encipher or decipher single blocks, held as
 * four little-endian words. RC6Init has to run before either block function, as both take their
 * round keys from the S it fills. Decryption undoes the steps of encryption in reverse order,
 * using the round keys from last to first.
 */
#include "cipher/RC6.h"

#include <algorithm>
#include <array>

#include "base/ByteOrder.h"
#include "base/Error.h"
#include "base/Texts.h"
#include "cipher/BitRotation.h"
#include "cipher/SecureWipe.h"

namespace selko {

namespace {

constexpr uint32_t kP32 = 0xB7E15163u;
constexpr uint32_t kQ32 = 0x9E3779B9u;

constexpr int kMaxKeyLength = 256;
constexpr int kKeyWordCapacity = kMaxKeyLength / 4;

// The starting round keys P32 + i * Q32 (mod 2^32), computed once by the compiler.
constexpr std::array<uint32_t, kRC6RoundKeyCount> kInitialRoundKeys = [] {
  std::array<uint32_t, kRC6RoundKeyCount> table{};
  for (int i = 0; i < kRC6RoundKeyCount; ++i) {
    table[i] = kP32 + static_cast<uint32_t>(i) * kQ32;
  }
  return table;
}();

uint32_t LoadWord(const uint8_t* bytes) {
  return LoadLittleEndian<uint32_t>(bytes);
}

void StoreWord(uint32_t word, uint8_t* bytes) {
  StoreLittleEndian(word, bytes);
}

// The quadratic function of each round, f(x) = x * (2x + 1) rotated left by five bits.
uint32_t Mix(uint32_t x) {
  return RotateLeft32(x * (2 * x + 1), 5);
}

}  // namespace

void RC6Init(TRC6Context& context, const uint8_t* key, int32_t keyLength, const uint8_t* iv) {
  if (keyLength < 1 || keyLength > kMaxKeyLength) {
    throw Error(texts::kRC6KeyLengthError);
  }

  if (iv != nullptr) {
    std::copy_n(iv, kRC6BlockSize, context.IV);
  } else {
    std::fill_n(context.IV, kRC6BlockSize, uint8_t{0});
  }
  std::copy_n(context.IV, kRC6BlockSize, context.CV);

  // The key, little-endian, in whole words; the bytes after it stay zero.
  uint32_t l[kKeyWordCapacity] = {};
  for (int32_t n = 0; n < keyLength; ++n) {
    // Byte 5, for example, goes into word 1, shifted left by 8 bits.
    l[n / 4] |= static_cast<uint32_t>(key[n]) << (8 * (n % 4));
  }
  // Key words in use, rounded up: 5 bytes give 2, 16 bytes give 4. The length check above keeps
  // this at 1 or more, which the modulo below needs.
  const int c = (keyLength + 3) / 4;

  std::copy(kInitialRoundKeys.begin(), kInitialRoundKeys.end(), context.S);

  uint32_t a = 0;
  uint32_t b = 0;
  int i = 0;
  int j = 0;
  // Three passes over the longer array: a 16-byte key gives 3 * 44 = 132 steps, which visit each
  // of its 4 words 33 times.
  const int steps = 3 * std::max(c, kRC6RoundKeyCount);
  for (int step = 0; step < steps; ++step) {
    a = context.S[i] = RotateLeft32(context.S[i] + a + b, 3);
    // Uses the a just computed, so these two lines cannot change places.
    b = l[j] = RotateLeft32(l[j] + a + b, a + b);
    i = (i + 1) % kRC6RoundKeyCount;
    j = (j + 1) % c;
  }

  SecureWipe(l, sizeof l);
}

void RC6EncryptBlock(const TRC6Context& context, const uint8_t* in, uint8_t* out) {
  const uint32_t* s = context.S;
  uint32_t a = LoadWord(in);
  uint32_t b = LoadWord(in + 4);
  uint32_t c = LoadWord(in + 8);
  uint32_t d = LoadWord(in + 12);

  b += s[0];
  d += s[1];
  for (int round = 1; round <= kRC6Rounds; ++round) {
    // The round leaves b and d unchanged apart from their position, so decryption can compute the
    // same t and u again.
    const uint32_t t = Mix(b);
    const uint32_t u = Mix(d);
    a = RotateLeft32(a ^ t, u) + s[2 * round];
    c = RotateLeft32(c ^ u, t) + s[2 * round + 1];
    const uint32_t first = a;
    a = b;
    b = c;
    c = d;
    d = first;
  }
  // The rounds used S[2] to S[41]; the last two keys, S[42] and S[43], go in here.
  a += s[2 * kRC6Rounds + 2];
  c += s[2 * kRC6Rounds + 3];

  StoreWord(a, out);
  StoreWord(b, out + 4);
  StoreWord(c, out + 8);
  StoreWord(d, out + 12);
}

void RC6DecryptBlock(const TRC6Context& context, const uint8_t* in, uint8_t* out) {
  const uint32_t* s = context.S;
  uint32_t a = LoadWord(in);
  uint32_t b = LoadWord(in + 4);
  uint32_t c = LoadWord(in + 8);
  uint32_t d = LoadWord(in + 12);

  c -= s[2 * kRC6Rounds + 3];
  a -= s[2 * kRC6Rounds + 2];
  for (int round = kRC6Rounds; round >= 1; --round) {
    // Turning the words back comes first, so that b and d again hold the values that t and u were
    // made from.
    const uint32_t last = d;
    d = c;
    c = b;
    b = a;
    a = last;
    const uint32_t u = Mix(d);
    const uint32_t t = Mix(b);
    c = RotateRight32(c - s[2 * round + 1], t) ^ u;
    a = RotateRight32(a - s[2 * round], u) ^ t;
  }
  d -= s[1];
  b -= s[0];

  StoreWord(a, out);
  StoreWord(b, out + 4);
  StoreWord(c, out + 8);
  StoreWord(d, out + 12);
}

void RC6Burn(TRC6Context& context) {
  SecureWipe(&context, sizeof context);
}

}  // namespace selko
