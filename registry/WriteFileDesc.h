// Records where the module's executable lives: one string value under a registry key, named
// after the executable's ProductName and holding its full path.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace selko {

class TWriteFileDesc {
 public:
  TWriteFileDesc(Platform platform, RootKey rootKey, std::string keyPath, std::string fileName);
  virtual ~TWriteFileDesc();

  // The string entry `name` of the version resource of `fileName`, from the string table of
  // its first translation; empty when anything along the way is missing.
  std::string GetVersionString(const std::string& fileName, const std::string& name) const;
  // Writes the value; true when the key was opened and the value written. Raises Error when
  // the key opened but the value write failed.
  bool WriteToRegistry();

 private:
  Platform platform_;
  RootKey RootKey_;
  std::string KeyPath_;
  std::string FileName_;
};

}  // namespace selko
