#include "platform/win32/WideText.h"

#include "base/PathRules.h"
#include "platform/CharacterCodec.h"
#include "platform/win32/WindowsSupport.h"

namespace selko {
namespace {

constexpr UINT kCodePage936 = 936;

}  // namespace

namespace {

std::optional<std::wstring> Convert(std::string_view text, DWORD flags) {
  if (text.empty()) return std::wstring();
  const int length =
      MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return std::nullopt;
  }
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), wide.data(),
                      length);
  return wide;
}

}  // namespace

std::optional<std::wstring> WideFromUtf8(std::string_view text) {
  return Convert(text, MB_ERR_INVALID_CHARS);
}

std::optional<std::wstring> WidePath(const std::string& path) {
  auto wide = WideFromUtf8(path);
  if (!wide || !TakesLongPathPrefix(path)) return wide;
  // The first call tells the size the full path needs, its terminating zero included; a second
  // call that needs more than the first said means the current folder changed between them.
  std::wstring full;
  DWORD size = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  while (size > full.size()) {
    full.assign(size, L'\0');
    size = ::GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (size == 0) return std::nullopt;
  full.resize(size);
  return WideFromUtf8(LongPathForm(Utf8FromWide(full)));
}

std::wstring WideForDisplay(std::string_view text) {
  return Convert(text, 0).value_or(std::wstring());
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

std::optional<std::string> ExactUtf8FromWide(std::wstring_view text) {
  // Checked here rather than with WC_ERR_INVALID_CHARS, which the systems before Vista refuse.
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t unit = text[i];
    if (unit < 0xD800 || unit > 0xDFFF) continue;
    const bool pairs =
        unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (!pairs) return std::nullopt;
    ++i;
  }
  return Utf8FromWide(text);
}

// One character is at most two UTF-16 units, four bytes of UTF-8 and two bytes of code page 936;
// the buffers below hold that on the stack.
bool AppendUtf8OfCodePage936Character(std::string_view character, std::string& out) {
  wchar_t wide[2];
  const int units = MultiByteToWideChar(kCodePage936, MB_ERR_INVALID_CHARS, character.data(),
                                        static_cast<int>(character.size()), wide, 2);
  if (units <= 0) return false;
  char utf8[8];
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8, sizeof utf8, nullptr, nullptr);
  if (length <= 0) return false;
  out.append(utf8, static_cast<size_t>(length));
  return true;
}

// Without best fit: a character that code page 936 lacks is not replaced by a look-alike that
// names another file.
bool AppendCodePage936OfUtf8Character(std::string_view character, std::string& out) {
  wchar_t wide[2];
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, character.data(),
                                        static_cast<int>(character.size()), wide, 2);
  if (units <= 0) return false;
  char bytes[8];
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(kCodePage936, WC_NO_BEST_FIT_CHARS, wide, units, bytes,
                                         sizeof bytes, nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return false;
  out.append(bytes, static_cast<size_t>(length));
  return true;
}

}  // namespace selko
