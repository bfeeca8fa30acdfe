// The stored form of a protected file's password: the password's bytes cut into 16-byte blocks
// (the last one filled up with zero bytes), each block enciphered on its own with RC6 under the
// password key, written as 32 upper-case hexadecimal digits per block. Passwords are ANSI text
// (code page 936) without zero bytes; a two-byte character may be split between two blocks.
#pragma once

#include <string>

#include "cipher/PasswordKey.h"

namespace selko {

// Sets `result` to the stored text of `password`: empty for an empty password, otherwise 32
// characters per started 16-byte block. The same password always gives the same text.
void EncodePassword(const TPasswordKey& key, const std::string& password, std::string& result);

// Appends the password held in `stored` to `result`, keeping what `result` already holds. Each
// group of 32 digits (either case) deciphers to one block, of which the bytes before its first
// zero byte are appended; a zero byte ends only its own block. A group that is shorter than 32
// characters or holds a character that is not a hexadecimal digit cannot have been written by
// EncodePassword and contributes nothing; the groups around it are still decoded.
void DecodePassword(const TPasswordKey& key, const std::string& stored, std::string& result);

}  // namespace selko
