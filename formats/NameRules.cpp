#include "formats/NameRules.h"

#include <array>

#include "base/AsciiText.h"
#include "base/CodePage936Rules.h"
#include "platform/TextEncoding.h"

namespace selko {
namespace {

bool IsBlankOrControl(unsigned char byte) {
  return byte <= 32;
}

// Every byte of UTF-8 text: those of characters beyond ASCII never equal a separator or a dot.
template <typename Visit>
void ForEachByte(std::string_view text, Visit visit) {
  for (size_t i = 0; i < text.size(); ++i) visit(i, static_cast<unsigned char>(text[i]));
}

// The extension of `name` among the single-byte characters that `forEach` visits.
template <typename ForEach>
std::string ExtensionAmong(std::string_view name, ForEach forEach) {
  size_t dot = std::string_view::npos;
  forEach(name, [&](size_t i, unsigned char byte) {
    if (byte == '\\' || byte == ':' || byte == '/') dot = std::string_view::npos;
    if (byte == '.') dot = i;
  });
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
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

std::string CodePage936Extension(std::string_view name) {
  return ExtensionAmong(name,
                        [](std::string_view text, auto visit) { ForEachSingleByte(text, visit); });
}

std::string ReleasedExtension(std::string_view storedName) {
  return Utf8FromCodePage936(CodePage936Extension(Trimmed(storedName)));
}

bool IsProgramExtension(std::string_view extension) {
  static constexpr std::array<std::string_view, 3> kProgramExtensions{".exe", ".com", ".bat"};
  const std::string lower = AsciiLowerCased(extension);
  for (std::string_view program : kProgramExtensions)
    if (lower == program) return true;
  return false;
}

std::string DirectoryOf(std::string_view path) {
  size_t end = 0;
  ForEachByte(path, [&](size_t i, unsigned char byte) {
    if (byte == '\\' || byte == '/') end = i + 1;
  });
  return std::string(path.substr(0, end));
}

std::string PayloadPath(std::string_view exePath) {
  std::string extension = Extension(exePath);
  return std::string(exePath.substr(0, exePath.size() - extension.size())) + "zuv";
}

std::string ProgramTarget(std::string_view containerPath) {
  return std::string(containerPath) + "e";
}

bool IsSafeFileNameSuffix(std::string_view extension) {
  if (extension.empty()) return true;
  if (extension.size() < 2 || extension[0] != '.') return false;
  if (!IsUtf8(extension) || extension.find(kReplacementCharacter) != std::string_view::npos)
    return false;
  static constexpr std::string_view kForbidden = "\\/:<>\"|?*.";
  for (size_t i = 1; i < extension.size(); ++i) {
    auto byte = static_cast<unsigned char>(extension[i]);
    if (byte < 32 || byte == 0x7F) return false;
    // The extension runs from the last dot, so a further dot cannot occur in one that came from
    // Extension; refusing it keeps "." and ".." out of any other caller's suffix as well.
    if (kForbidden.find(static_cast<char>(byte)) != std::string_view::npos) return false;
  }
  return extension.back() != ' ';
}

}  // namespace selko
