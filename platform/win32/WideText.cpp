#include "platform/win32/WideText.h"

#include <optional>

#include "platform/CharacterCodec.h"
#include "platform/win32/WindowsSupport.h"

namespace selko {
namespace {

constexpr UINT kCodePage936 = 936;

// `text` in UTF-16 through the system's table of `codePage`; nullopt when `flags` ask for a
// failure on bytes that are no character and there are such bytes.
std::optional<std::wstring> ToWide(UINT codePage, DWORD flags, std::string_view text) {
  if (text.empty()) return std::wstring();
  const int length =
      MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), wide.data(),
                      length);
  return wide;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) {
  return ToWide(CP_UTF8, 0, text).value_or(std::wstring());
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

std::optional<std::string> Utf8OfCodePage936Character(std::string_view character) {
  const std::optional<std::wstring> wide = ToWide(kCodePage936, MB_ERR_INVALID_CHARS, character);
  if (!wide || wide->empty()) return std::nullopt;
  return Utf8FromWide(*wide);
}

// Without best fit: a character that code page 936 lacks is not replaced by a look-alike that
// names another file.
std::optional<std::string> CodePage936OfUtf8Character(std::string_view character) {
  const std::optional<std::wstring> wide = ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, character);
  if (!wide || wide->empty()) return std::nullopt;
  char bytes[8];
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(kCodePage936, WC_NO_BEST_FIT_CHARS, wide->data(),
                                         static_cast<int>(wide->size()), bytes, sizeof bytes,
                                         nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return std::nullopt;
  return std::string(bytes, static_cast<size_t>(length));
}

}  // namespace selko
