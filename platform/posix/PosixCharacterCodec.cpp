// Single characters between code page 936 and UTF-8 through iconv, whose CP936 is the GBK table
// that Windows uses for code page 936.
#include <iconv.h>

#include "platform/CharacterCodec.h"

namespace selko {
namespace {

std::optional<std::string> Convert(const char* to, const char* from, std::string_view character) {
  iconv_t converter = ::iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(character);
  std::string out(8, '\0');
  char* inPointer = in.data();
  char* outPointer = out.data();
  size_t inLeft = in.size();
  size_t outLeft = out.size();
  const bool converted =
      ::iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) != static_cast<size_t>(-1) &&
      inLeft == 0;
  ::iconv_close(converter);
  if (!converted) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

std::optional<std::string> Utf8OfCodePage936Character(std::string_view character) {
  return Convert("UTF-8", "CP936", character);
}

std::optional<std::string> CodePage936OfUtf8Character(std::string_view character) {
  return Convert("CP936", "UTF-8", character);
}

}  // namespace selko
