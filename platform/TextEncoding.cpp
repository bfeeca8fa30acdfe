/*
 * Both conversions copy ASCII directly and pass other characters one at a time to the codec, so a
 * failure costs one substitute and the rest still converts.
 */
#include "platform/TextEncoding.h"

#include "base/CodePage936Rules.h"
#include "platform/CharacterCodec.h"

namespace selko {

std::string Utf8FromCodePage936(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      utf8 += text[i++];
      continue;
    }
    // A lead byte without a trail byte goes alone, so the next byte is read afresh: 0x81 0x20
    // gives one replacement, then a space.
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
      // Never cleared here, so the caller starts it at false.
      if (replaced) *replaced = true;
    }
    // Length 0 must still step one byte, or the loop would not end.
    i += length == 0 ? 1 : length;
  }
  return converted;
}

}  // namespace selko
