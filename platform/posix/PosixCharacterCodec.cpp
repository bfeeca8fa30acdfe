// Single characters between code page 936 and UTF-8 through iconv, whose CP936 is the GBK table
// that Windows uses for code page 936.
#include <iconv.h>

#include "platform/CharacterCodec.h"

namespace selko {
namespace {

bool AppendConverted(const char* to, const char* from, std::string_view character,
                     std::string& out) {
  iconv_t converter = ::iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(character);
  char converted[8];
  char* inPointer = in.data();
  char* outPointer = converted;
  size_t inLeft = in.size();
  size_t outLeft = sizeof converted;
  const bool done =
      ::iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) != static_cast<size_t>(-1) &&
      inLeft == 0;
  ::iconv_close(converter);
  if (done) out.append(converted, sizeof converted - outLeft);
  return done;
}

}  // namespace

bool AppendUtf8OfCodePage936Character(std::string_view character, std::string& out) {
  return AppendConverted("UTF-8", "CP936", character, out);
}

bool AppendCodePage936OfUtf8Character(std::string_view character, std::string& out) {
  return AppendConverted("CP936", "UTF-8", character, out);
}

}  // namespace selko
