// The fixtures of the flows' tests: a temporary folder with recording fakes of the seam over
// the native file system, and forms made over them under the configured key.
#pragma once

#include <filesystem>

#include "app/PasswordForm.h"
#include "platform/NativePlatform.h"
#include "support/FakeFileSystem.h"
#include "support/FakePlatform.h"
#include "support/Protected.h"
#include "support/TempDir.h"

namespace selko::test {

class FormTest : public TempDirTest {
 protected:
  Platform Seam() { return Platform{files, registry, system, system, system}; }
  TPasswordForm MakeForm() { return TPasswordForm(Seam(), dialog, ConfiguredKey()); }

  FakeFileSystem files{NativeFileSystem()};
  FakeSystem system;
  FakeRegistry registry;
  FakeDialog dialog;
};

// The module "module/SelkoDecryption.exe" (without a payload) in a folder of its own, a folder
// "docs" for the containers of the documents, and the user's local application data folder
// "appdata" with the per-user folder "appdata/Selko/" where documents are released.
class ModuleFolderTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    std::filesystem::create_directory(PathOf("module"));
    std::filesystem::create_directory(PathOf("docs"));
    std::filesystem::create_directories(PathOf("appdata/Selko"));
    system.localAppData = PathOf("appdata/");
    system.executablePath = PathOf("module/SelkoDecryption.exe");
    WriteFile("module/SelkoDecryption.exe", "MZ");
  }
};

}  // namespace selko::test
