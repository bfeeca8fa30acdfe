/*
 * Tests how TWriteFileDesc records a program in the registry: the value's data is the path of the
 * executable, and its name is a string from the executable's version information. The executable
 * is a real file in a temporary directory, while the version information and the registry are
 * fakes that a test fills, makes fail and then inspects. A lookup first reads the translation
 * table, builds the path of a string table from it, and then reads the named string there.
 */
#include "registry/WriteFileDesc.h"

#include <gtest/gtest.h>

#include "platform/NativePlatform.h"
#include "support/FakePlatform.h"
#include "support/TempDir.h"

namespace selko {
namespace {

// The version resource's string entries reach the seam as UTF-8.
const std::string kProductName = "Selko 文件解密模块";
// Language 0x0804 in the low half, code page 936 (0x03A8) in the high half.
const std::string kTranslation("\x04\x08\xA8\x03", 4);

class WriteFileDescTest : public test::TempDirTest {
 protected:
  // The base class goes first, as PathOf and WriteFile work in the directory that it sets up.
  void SetUp() override {
    TempDirTest::SetUp();
    exe = PathOf("SelkoDecryption.exe");
    WriteFile("SelkoDecryption.exe", "MZ");
  }
  // The file system is the real one, so the check for a missing file meets a real disk; one
  // FakeSystem fills three of the other places.
  Platform platform() { return Platform{NativeFileSystem(), registry, system, system, system}; }

  test::FakeSystem system;
  test::FakeRegistry registry;
  std::string exe;
};

TEST_F(WriteFileDescTest, NamesTheValueAfterTheProductNameOfTheFirstTranslation) {
  system.versionInfo[exe] = {
      {"\\VarFileInfo\\Translation", kTranslation},
      {"\\StringFileInfo\\080403A8\\ProductName", kProductName + std::string("\0", 1)}};
  TWriteFileDesc record(platform(), RootKey::LocalMachine, "SOFTWARE\\Zuv", exe);
  // The stored string ends with a NUL, which the result must not contain, or the value name would
  // carry it too.
  EXPECT_EQ(record.GetVersionString(exe, "ProductName"), kProductName);
  ASSERT_TRUE(record.WriteToRegistry());
  ASSERT_EQ(registry.writes.size(), 1u);
  EXPECT_EQ(registry.writes[0].root, RootKey::LocalMachine);
  EXPECT_EQ(registry.writes[0].keyPath, "SOFTWARE\\Zuv");
  EXPECT_EQ(registry.writes[0].valueName, kProductName);
  EXPECT_EQ(registry.writes[0].data, exe);
}

TEST_F(WriteFileDescTest, VersionStringIsEmptyWhenAnythingIsMissing) {
  // This one object serves the whole test, and its answers follow each change to `versionInfo`:
  // the information is read at every call, not kept from construction.
  TWriteFileDesc record(platform(), RootKey::LocalMachine, "SOFTWARE\\Zuv", exe);
  EXPECT_EQ(record.GetVersionString("", "ProductName"), "");
  EXPECT_EQ(record.GetVersionString(exe, "ProductName"), "");  // no version resource
  // Without a translation table the bare name is queried, which a usual resource lacks.
  system.versionInfo[exe] = {{"\\StringFileInfo\\080403A8\\ProductName", kProductName}};
  EXPECT_EQ(record.GetVersionString(exe, "ProductName"), "");
  system.versionInfo[exe] = {{"ProductName", "bare"}};
  EXPECT_EQ(record.GetVersionString(exe, "ProductName"), "bare");
  // A translation that names another string table.
  system.versionInfo[exe] = {{"\\VarFileInfo\\Translation", std::string("\x09\x04\xB0\x04", 4)},
                             {"\\StringFileInfo\\040904B0\\ProductName", "English"}};
  // The table's bytes are two little-endian words, 0x0409 and 0x04B0, which in hex form the key
  // 040904B0.
  EXPECT_EQ(record.GetVersionString(exe, "ProductName"), "English");
}

TEST_F(WriteFileDescTest, WithoutVersionInformationWritesTheDefaultValue) {
  TWriteFileDesc record(platform(), RootKey::LocalMachine, "SOFTWARE\\Zuv", exe);
  ASSERT_TRUE(record.WriteToRegistry());
  ASSERT_EQ(registry.writes.size(), 1u);
  // An empty value name is the key's default value.
  EXPECT_EQ(registry.writes[0].valueName, "");
  EXPECT_EQ(registry.writes[0].data, exe);
}

TEST_F(WriteFileDescTest, RefusesAMissingFileAndAKeyThatDoesNotOpen) {
  TWriteFileDesc missing(platform(), RootKey::LocalMachine, "SOFTWARE\\Zuv", PathOf("none.exe"));
  EXPECT_FALSE(missing.WriteToRegistry());
  registry.keyOpens = false;
  TWriteFileDesc record(platform(), RootKey::LocalMachine, "SOFTWARE\\Zuv", exe);
  EXPECT_FALSE(record.WriteToRegistry());
  EXPECT_TRUE(registry.writes.empty());
}

TEST_F(WriteFileDescTest, AFailedValueWriteIsRaised) {
  registry.valueWriteFails = true;
  TWriteFileDesc record(platform(), RootKey::LocalMachine, "SOFTWARE\\Zuv", exe);
  // A failed write throws, while a missing file or a key that does not open returns false; callers
  // have to handle both.
  EXPECT_THROW(record.WriteToRegistry(), Error);
}

}  // namespace
}  // namespace selko
