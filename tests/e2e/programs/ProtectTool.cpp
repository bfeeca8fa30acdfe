// Protects a file the way the module protects one, for the tests that need protected programs
// and document containers: TPasswordForm::ProtectFile on the real platform, under the configured
// password key. A program is protected with the "SelkoDecryption.exe" beside this tool, so the
// tests copy the tool next to a copy of the module.
//
//   protect_tool PATH PASSWORD [STORED_NAME]
//   protect_tool --show CONTAINER
//
// STORED_NAME, when given, is the name that the container records in place of PATH. --show
// prints what a container holds: its stored name, its decoded password (both shown in UTF-8) and
// its content. Paths reach the module's code in UTF-8, the stored name and the password in code
// page 936, as the module's own calls pass them. Exit code 0 when the file is now protected, 1 when
// ProtectFile refused, 2 for a usage error, 3 when ProtectFile raised an error.
#include <cstdio>
#include <exception>
#include <string>

#include "app/NoDialog.h"
#include "app/PasswordForm.h"
#include "app/RunFiles.h"
#include "cipher/PasswordKey.h"
#include "platform/NativePlatform.h"
#include "platform/TextEncoding.h"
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
  std::printf("stored name: %s\npassword: %s\n",
              selko::Utf8FromCodePage936(form.StoredFileName()).c_str(),
              selko::Utf8FromCodePage936(password).c_str());
  const std::string release =
      form.ReadContainer(container, container + "e", selko::TPasswordForm::kExtractMode);
  const std::string prefix(selko::kReleasedDocumentPrefix);
  if (release.compare(0, prefix.size(), prefix) != 0) {
    std::printf("content: not a document (%s)\n", selko::Utf8FromCodePage936(release).c_str());
    return kRefused;
  }
  const std::string released = release.substr(prefix.size());
  std::printf("content:\n");
  if (FILE* file = _wfopen(selko::WideFromUtf8(released).c_str(), L"rb")) {
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, file))
      std::fwrite(buffer, 1, got, stdout);
    std::fclose(file);
  }
  DeleteFileW(selko::WideFromUtf8(released).c_str());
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
  auto codePage936 = [](const wchar_t* text) {
    return selko::CodePage936FromUtf8(selko::Utf8FromWide(text));
  };
  if (argc == 4) form.SetStoredFileName(codePage936(argv[3]));
  try {
    if (show) return Show(form, selko::Utf8FromWide(argv[2]));
    return form.ProtectFile(selko::Utf8FromWide(argv[1]), codePage936(argv[2])) ? 0 : kRefused;
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "protect_tool: %s\n", fault.what());
    return kFault;
  }
}
