#include "base/PathRules.h"

#include "base/Utf8Text.h"

namespace selko {
namespace {

bool IsBlankOrControl(unsigned char byte) {
  return byte <= 32;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Every byte of UTF-8 text: those of characters beyond ASCII never equal a separator or a dot.
template <typename Visit>
void ForEachByte(std::string_view text, Visit visit) {
  for (size_t i = 0; i < text.size(); ++i) visit(i, static_cast<unsigned char>(text[i]));
}

// "<letter>:" and a separator.
bool StartsAtDriveRoot(std::string_view path) {
  if (path.size() < 3) return false;
  // Setting bit 0x20 folds 'C' (0x43) to 'c' (0x63); only ASCII letters land in the range a to z
  // this way.
  const char letter = static_cast<char>(path[0] | 0x20);
  return letter >= 'a' && letter <= 'z' && path[1] == ':' && IsSeparator(path[2]);
}

}  // namespace

std::string Trimmed(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlankOrControl(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && IsBlankOrControl(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string Extension(std::string_view name) {
  return ExtensionAmong(name, [](std::string_view text, auto visit) { ForEachByte(text, visit); });
}

std::string DirectoryOf(std::string_view path) {
  size_t end = 0;
  ForEachByte(path, [&](size_t i, unsigned char byte) {
    // A colon does not count here, unlike in ExtensionAmong: "C:a" has no folder, while "a\b\c"
    // leaves end at 4 and gives "a\b\".
    if (byte == '\\' || byte == '/') end = i + 1;
  });
  return std::string(path.substr(0, end));
}

bool IsSafeFileNameSuffix(std::string_view extension) {
  if (extension.empty()) return true;
  if (extension.size() < 2 || extension[0] != '.') return false;
  // U+FFFD is itself well-formed UTF-8, so IsUtf8 alone would let it pass.
  if (!IsUtf8(extension) || extension.find(kReplacementCharacter) != std::string_view::npos)
    return false;
  static constexpr std::string_view kForbidden = "\\/:<>\"|?*.";
  // Starts after the leading dot, which the forbidden list would otherwise refuse.
  for (size_t i = 1; i < extension.size(); ++i) {
    auto byte = static_cast<unsigned char>(extension[i]);
    if (byte < 32 || byte == 0x7F) return false;
    // The extension runs from the last dot, so a further dot cannot occur in one that came from
    // Extension; refusing it keeps "." and ".." out of any other caller's suffix as well.
    if (kForbidden.find(static_cast<char>(byte)) != std::string_view::npos) return false;
  }
  return extension.back() != ' ';
}

bool IsFullPath(std::string_view path) {
  // "\\?\C:\a" also passes as a share here, which is why TakesLongPathPrefix has to exclude device
  // paths itself.
  const bool share =
      path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
  return StartsAtDriveRoot(path) || share;
}

bool IsDriveAbsolutePath(std::string_view path) {
  return StartsAtDriveRoot(path) && path.find(':', 2) == std::string_view::npos;
}

bool IsSharePath(std::string_view path) {
  if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || IsDevicePath(path) ||
      path.find(':') != std::string_view::npos)
    return false;
  // The server's name, the share's name and a name in the share, each of one character at least
  // and after a single separator.
  size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    const size_t begin = at;
    while (at < path.size() && !IsSeparator(path[at])) ++at;
    if (at == begin || at == path.size()) return false;
    ++at;
  }
  return at < path.size() && !IsSeparator(path[at]);
}

bool IsDevicePath(std::string_view path) {
  return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
         (path[2] == '?' || path[2] == '.') && IsSeparator(path[3]);
}

bool TakesLongPathPrefix(std::string_view path) {
  return IsFullPath(path) && !IsDevicePath(path);
}

std::string LongPathForm(std::string_view fullPath) {
  if (!TakesLongPathPrefix(fullPath)) return std::string(fullPath);
  if (StartsAtDriveRoot(fullPath)) return "\\\\?\\" + std::string(fullPath);
  // Only shares get this far. Dropping one of the two leading separators leaves the other to
  // follow UNC: "\\srv\a" becomes "\\?\UNC\srv\a".
  return "\\\\?\\UNC" + std::string(fullPath.substr(1));
}

}  // namespace selko
