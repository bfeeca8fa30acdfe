#include "platform/TextEncoding.h"

#include "base/CodePage936Rules.h"
#include "platform/CharacterCodec.h"

namespace selko {
namespace {

// The length of the UTF-8 sequence that begins at `at`; 0 when the bytes there are no UTF-8.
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
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string Utf8FromCodePage936(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      utf8 += text[i++];
      continue;
    }
    const bool pair = IsLeadByte(byte) && i + 1 < text.size() &&
                      IsTrailByte(static_cast<unsigned char>(text[i + 1]));
    const size_t length = pair ? 2 : 1;
    if (!AppendUtf8OfCodePage936Character({text.data() + i, length}, utf8))
      utf8 += kReplacementCharacter;
    i += length;
  }
  return utf8;
}

std::string CodePage936FromUtf8(std::string_view text, bool* replaced) {
  std::string converted;
  converted.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 1) {
      converted += text[i++];
      continue;
    }
    if (length == 0 || !AppendCodePage936OfUtf8Character({text.data() + i, length}, converted)) {
      converted += '?';
      if (replaced) *replaced = true;
    }
    i += length == 0 ? 1 : length;
  }
  return converted;
}

}  // namespace selko
