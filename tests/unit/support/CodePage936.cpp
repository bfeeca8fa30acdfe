/*
 * Converts through UTF-16 on Windows, because the system calls only translate to and from wide
 * text, and in one iconv step elsewhere.
 */
#include "support/CodePage936.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include "platform/win32/WindowsSupport.h"
#else
#include <iconv.h>
#endif

namespace selko::test {

std::string CodePage936FromUtf8(const std::string& utf8) {
#if defined(_WIN32)
  // The null buffer makes this call return only the length needed, without a terminator because
  // the size is given.
  int wideLength =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                      wideLength);
  int length = WideCharToMultiByte(936, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(936, 0, wide.data(), wideLength, out.data(), length, nullptr, nullptr);
  return out;
#else
  iconv_t converter = iconv_open("CP936", "UTF-8");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  // Twice the input is enough: a character takes at most two bytes in the code page and at least
  // one in UTF-8.
  std::string in = utf8, out(utf8.size() * 2, '\0');
  char* inPointer = in.data();
  char* outPointer = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  EXPECT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft), static_cast<size_t>(-1));
  iconv_close(converter);
  // A three-byte character gets 6 bytes, uses 2 and leaves 4, so 2 remain.
  out.resize(out.size() - outLeft);
  return out;
#endif
}

}  // namespace selko::test
