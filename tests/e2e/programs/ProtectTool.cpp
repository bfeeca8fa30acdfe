// Protects a file the way the module protects one, for the tests that need protected programs
// and document containers: ProtectFile on the real platform, under the configured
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

#include "app/document/ProtectFile.h"
#include "app/run/NoDialog.h"
#include "base/Error.h"
#include "base/Texts.h"
#include "cipher/PasswordCodec.h"
#include "cipher/PasswordKey.h"
#include "formats/Container.h"
#include "platform/NativePlatform.h"
#include "platform/TextEncoding.h"
#include "platform/win32/WideText.h"

namespace {

constexpr int kRefused = 1;
constexpr int kUsage = 2;
constexpr int kFault = 3;

}  // namespace

// The tool's standard output as a stream that the container's content is copied into.
class StandardOutput final : public selko::Stream {
 public:
  size_t Read(void*, size_t) override { return 0; }
  void Write(const void* buffer, size_t count) override {
    if (std::fwrite(buffer, 1, count, stdout) != count)
      throw selko::Error(selko::texts::kStreamWriteError);
  }
  int64_t Seek(int64_t, selko::SeekOrigin) override { return -1; }
  int64_t Size() override { return -1; }
  void Flush() override { std::fflush(stdout); }
};

// Prints the stored name, the password and the content of a container, reading it as the
// module does.
int Show(const selko::TPasswordKey& key, const std::string& container) {
  selko::ContainerReader reader(selko::NativeFileSystem(), container);
  if (reader.Failed()) {
    std::fprintf(stderr, "protect_tool: %s\n", reader.FailureText().c_str());
    return kRefused;
  }
  std::string password;
  selko::DecodePassword(key, reader.Header().storedPassword, password);
  std::printf("stored name: %s\npassword: %s\n",
              selko::Utf8FromCodePage936(reader.Header().name).c_str(),
              selko::Utf8FromCodePage936(password).c_str());
  std::printf("content:\n");
  std::fflush(stdout);
  StandardOutput output;
  reader.CopyContent(reader.ReadContentSize(), output);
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
  auto codePage936 = [](const wchar_t* text) {
    return selko::CodePage936FromUtf8(selko::Utf8FromWide(text));
  };
  const std::string storedName = argc == 4 ? codePage936(argv[3]) : std::string();
  try {
    if (show) return Show(*key, selko::Utf8FromWide(argv[2]));
    return selko::ProtectFile(selko::NativePlatform(), dialog, *key, selko::Utf8FromWide(argv[1]),
                              codePage936(argv[2]), storedName)
               ? 0
               : kRefused;
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "protect_tool: %s\n", fault.what());
    return kFault;
  }
}
