// libFuzzer target: arbitrary bytes as the stored-password text of a container, decoded by
// DecodePassword, and as a password that EncodePassword stores. Checks that decoding keeps what
// the result held before, yields at most 16 bytes per group of 32 characters and never a zero
// byte, and that every password without zero bytes comes back from its stored text unchanged,
// whichever case its digits are written in.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cipher/PasswordCodec.h"
#include "fuzz/FuzzCheck.h"

using selko::fuzz::Check;

namespace {

const selko::TPasswordKey& Key() {
  static const selko::TPasswordKey key =
      *selko::ParsePasswordKey("00112233445566778899AABBCCDDEEFF");
  return key;
}

std::string LowerCasedDigits(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  const std::string before = "kept";
  std::string decoded = before;
  selko::DecodePassword(Key(), input, decoded);
  Check(decoded.compare(0, before.size(), before) == 0, "decoding replaced the result's start");
  Check(decoded.size() - before.size() <= input.size() / 32 * 16, "decoded text too long");
  Check(decoded.find('\0', before.size()) == std::string::npos, "decoded text holds a zero byte");

  std::string password = input;
  std::erase(password, '\0');
  std::string stored;
  selko::EncodePassword(Key(), password, stored);
  Check(stored.size() == (password.size() + 15) / 16 * 32, "stored text of the wrong length");
  Check(stored.find_first_not_of("0123456789ABCDEF") == std::string::npos,
        "stored text is not upper-case hexadecimal");
  for (const std::string& text : {stored, LowerCasedDigits(stored)}) {
    std::string back;
    selko::DecodePassword(Key(), text, back);
    Check(back == password, "password does not come back from its stored text");
  }
  return 0;
}
