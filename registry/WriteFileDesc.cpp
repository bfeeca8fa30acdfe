#include "registry/WriteFileDesc.h"

#include <cstdint>
#include <cstring>

#include "base/HexDigits.h"

namespace selko {

TWriteFileDesc::TWriteFileDesc(Platform platform, RootKey rootKey, std::string keyPath,
                               std::string fileName)
    : platform_(platform),
      RootKey_(rootKey),
      KeyPath_(std::move(keyPath)),
      FileName_(std::move(fileName)) {}

TWriteFileDesc::~TWriteFileDesc() = default;

std::string TWriteFileDesc::GetVersionString(const std::string& fileName,
                                             const std::string& name) const {
  if (fileName.empty()) return {};
  auto info = platform_.shell.LoadVersionInfo(fileName);
  if (!info) return {};

  std::string query = name;
  // Without a translation table the name is queried as it is; for a version resource built
  // in the usual way that finds nothing.
  if (auto translation = info->Query("\\VarFileInfo\\Translation");
      translation && translation->size() >= 4) {
    uint32_t entry = 0;
    std::memcpy(&entry, translation->data(), 4);
    // The string table is named by language and code page, each as four upper-case digits.
    query = "\\StringFileInfo\\";
    for (uint32_t part : {entry & 0xFFFF, entry >> 16}) AppendUpperHex(query, part, 4);
    query += '\\' + name;
  }
  auto value = info->Query(query);
  if (!value) return {};
  // The value is the text at the returned address up to its terminating zero.
  return value->substr(0, value->find('\0'));
}

bool TWriteFileDesc::WriteToRegistry() {
  if (!platform_.files.FileExists(FileName_)) return false;
  std::string valueName = GetVersionString(FileName_, "ProductName");
  return platform_.registry.WriteString(RootKey_, KeyPath_, valueName, FileName_);
}

}  // namespace selko
