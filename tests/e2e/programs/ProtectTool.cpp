// Protects a file the way the module protects one, for the tests that need protected programs
// and document containers: TPasswordForm::ProtectFile on the real platform, under the configured
// password key. A program is protected with the "SelkoDecryption.exe" beside this tool, so the
// tests copy the tool next to a copy of the module.
//
//   protect_tool PATH PASSWORD [STORED_NAME]
//   protect_tool --show CONTAINER
//
// STORED_NAME, when given, is the name that the container records in place of PATH. --show
// prints what a container holds: its stored name, its decoded password and its content. Texts reach
// the module's code in the system's ANSI code page, as the module's own calls pass them.
// Exit code 0 when the file is now protected, 1 when ProtectFile refused, 2 for a usage error,
// 3 when ProtectFile raised an error.
#include <cstdio>
#include <exception>
#include <string>

#include "app/NoDialog.h"
#include "app/PasswordForm.h"
#include "cipher/PasswordKey.h"
#include "formats/NameRules.h"
#include "platform/NativePlatform.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowsSupport.h"

namespace {

constexpr int kRefused = 1;
constexpr int kUsage = 2;
constexpr int kFault = 3;

}  // namespace

// Prints the stored name, the password and the content of a container, reading it as the
// module does; the content is released beside this tool and removed again.
int Show(selko::TPasswordForm& form, const std::string& container) {
  const std::string password =
      form.ReadContainer(container, container + "e", selko::TPasswordForm::kPasswordMode);
  std::printf("stored name: %s\npassword: %s\n", form.StoredFileName().c_str(), password.c_str());
  const std::string release =
      form.ReadContainer(container, container + "e", selko::TPasswordForm::kExtractMode);
  const std::string prefix(selko::kReleasedDocumentPrefix);
  if (release.compare(0, prefix.size(), prefix) != 0) {
    std::printf("content: not a document (%s)\n", release.c_str());
    return kRefused;
  }
  const std::string released = release.substr(prefix.size());
  std::printf("content:\n");
  if (FILE* file = std::fopen(released.c_str(), "rb")) {
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, file))
      std::fwrite(buffer, 1, got, stdout);
    std::fclose(file);
  }
  DeleteFileA(released.c_str());
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  const bool show = argc == 3 && std::wstring(argv[1]) == L"--show";
  if (!show && (argc < 3 || argc > 4)) {
    std::fputs("usage: protect_tool PATH PASSWORD [STORED_NAME] | --show CONTAINER\n", stderr);
    return kUsage;
  }
  const auto key = selko::ParsePasswordKey(SELKO_E2E_PASSWORD_KEY_HEX);
  if (!key) {
    std::fputs("protect_tool: the configured password key is not valid\n", stderr);
    return kUsage;
  }
  // ProtectFile shows nothing and asks nothing of the dialog.
  selko::NoDialog dialog;
  selko::TPasswordForm form(selko::NativePlatform(), dialog, *key);
  if (argc == 4) form.SetStoredFileName(selko::AnsiFromWide(argv[3]));
  try {
    if (show) return Show(form, selko::AnsiFromWide(argv[2]));
    return form.ProtectFile(selko::AnsiFromWide(argv[1]), selko::AnsiFromWide(argv[2])) ? 0
                                                                                        : kRefused;
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "protect_tool: %s\n", fault.what());
    return kFault;
  }
}
