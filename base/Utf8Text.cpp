/*
 * Judges a sequence by its lead byte, its continuation bytes and the range of its second byte;
 * IsUtf8 steps from sequence to sequence until one fails.
 */
#include "base/Utf8Text.h"

namespace selko {

// `at` must lie inside `text`, because the lead byte is read before any length check.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0x80                    ? 1
                        : lead >= 0xC2 && lead <= 0xDF ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  // No longer form of a shorter sequence, no surrogate, nothing beyond U+10FFFF.
  const auto second = static_cast<unsigned char>(length > 1 ? text[at + 1] : 0);
  // For example, 0xE0 0x9F 0xBF would spell U+07FF, which fits in two bytes, and 0xED 0xA0 would
  // begin the surrogate U+D800.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace selko
