// A file association of a test extension in HKEY_CLASSES_ROOT, as the module reads it: the
// extension's key names a class, whose verbs carry the commands. Both keys are removed when the
// owner goes. The keys are written in the test program's own registry view, which is the
// module's: both are built for the same word size.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/WindowsSupport.h"

namespace selko::e2e {

class Association {
 public:
  // A new extension, unique in the test process, with no keys yet.
  Association();
  // The association of `extension` (with its dot), which must have no keys yet.
  explicit Association(std::wstring extension);
  ~Association();
  Association(const Association&) = delete;
  Association& operator=(const Association&) = delete;

  // The extension, with its dot.
  const std::wstring& Extension() const { return extension_; }
  const std::wstring& ClassName() const { return className_; }

  // The extension's key, whose default value names the class.
  void Register() const;
  // The default value of the class's shell\<verb>\command; REG_EXPAND_SZ when it names its
  // program through environment variables, as Windows' own associations do.
  void SetCommand(std::wstring_view verb, std::wstring_view command, DWORD type = REG_SZ) const;
  // The verb that the shell takes when it is given none (the default value of the class's
  // shell key).
  void SetDefaultVerb(std::wstring_view verb) const;
  // Makes the default value of the extension's key a number, which is no class name.
  void SetExtensionDefaultToNumber() const;

 private:
  std::wstring extension_;
  std::wstring className_;
};

}  // namespace selko::e2e
