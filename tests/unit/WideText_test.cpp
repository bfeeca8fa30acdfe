// The conversion of the module's UTF-8 texts to the system's UTF-16, and what the seam does with
// a text that is not UTF-8: it names nothing, and the operation fails as for a name that the
// system refuses.
#include "platform/win32/WideText.h"

#include <gtest/gtest.h>

#include "platform/NativePlatform.h"
#include "support/TempDir.h"

namespace selko {
namespace {

// The empty text is valid and gives an empty wide string, which differs from nullopt, the answer
// for a refusal. One bad byte refuses the whole text; no part of it is converted.
TEST(WideFromUtf8, ConvertsUtf8AndRefusesEveryOtherText) {
  struct Case {
    const char* name;
    std::string utf8;
    std::optional<std::wstring> wide;
  } cases[] = {
      {"empty", "", std::wstring()},
      {"ASCII", "C:\\a.doc", std::wstring(L"C:\\a.doc")},
      {"two-byte and three-byte", "\xC3\xA9\xE4\xB8\xAD", std::wstring(L"\u00E9\u4E2D")},
      {"outside the basic plane", "\xF0\x9F\x98\x80", std::wstring(L"\U0001F600")},
      {"a lone continuation byte", "a\x80.doc", std::nullopt},
      {"a byte that UTF-8 never has", "\xFF.doc", std::nullopt},
      {"a sequence cut short", "report\xE4\xB8", std::nullopt},
      {"an overlong form of '/'", "\xC0\xAF", std::nullopt},
      {"an encoded surrogate", "\xED\xA0\x80", std::nullopt},
      {"code page 936 bytes", "\xD6\xD0\xCE\xC4.doc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(WideFromUtf8(c.utf8), c.wide) << c.name;
}

// A pair is joined into one character: D83D DE00 is 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600, four
// bytes in UTF-8. Windows file names may hold unpaired halves, for which UTF-8 has no form, so the
// exact conversion has to refuse them.
TEST(ExactUtf8FromWide, ConvertsPairedSurrogatesAndRefusesUnpairedOnes) {
  struct Case {
    const char* name;
    std::wstring wide;
    std::optional<std::string> utf8;
  } cases[] = {
      {"empty", L"", std::string()},
      {"ASCII", L"C:\\a.doc", std::string("C:\\a.doc")},
      {"a pair", L"a\xD83D\xDE00", std::string("a\xF0\x9F\x98\x80")},
      {"a lone high surrogate", std::wstring(L"a") + wchar_t(0xD800) + L".doc", std::nullopt},
      {"a lone low surrogate", std::wstring(L"a") + wchar_t(0xDC00) + L".doc", std::nullopt},
      {"a high surrogate at the end", std::wstring(L"a") + wchar_t(0xDBFF), std::nullopt},
      {"two high surrogates", std::wstring(L"a") + wchar_t(0xD800) + wchar_t(0xD800), std::nullopt},
      {"a low before a high", std::wstring(L"a") + wchar_t(0xDC00) + wchar_t(0xD800), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ExactUtf8FromWide(c.wide), c.utf8) << c.name;
  // The conversion for display takes the replacement character, which names another file.
  EXPECT_EQ(Utf8FromWide(std::wstring(L"a") + wchar_t(0xD800)), "a\xEF\xBF\xBD");
}

TEST(WideForDisplay, ShowsWhatIsNotUtf8AsTheReplacementCharacter) {
  // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
  // \xFF escape.
  EXPECT_EQ(WideForDisplay("a\xFF"
                           "b"),
            L"a\uFFFD"
            "b");
  EXPECT_EQ(WideForDisplay("\xE4\xB8\xAD"), L"\u4E2D");
}

// Only the last part of the path is bad; the directory is the test's own.
class NotUtf8NameTest : public test::TempDirTest {
 protected:
  // A name whose bytes are code page 936, not UTF-8.
  std::string BadName() const { return PathOf("\xD6\xD0\xCE\xC4.doc"); }
};

TEST_F(NotUtf8NameTest, FileOperationsFailAsForANameThatTheSystemRefuses) {
  FileSystem& files = NativeFileSystem();
  WriteFile("good.doc", "kept");
  FileError why = FileError::None;
  // Both creating modes are tried, since they would leave a file behind if the name were converted
  // with replacement characters.
  EXPECT_EQ(files.Open(BadName(), OpenMode::Create, ShareMode::None, why), nullptr);
  EXPECT_EQ(why, FileError::Other);
  EXPECT_EQ(files.Open(BadName(), OpenMode::CreatePrivate, ShareMode::None, why), nullptr);
  EXPECT_EQ(why, FileError::Other);
  EXPECT_FALSE(files.FileExists(BadName()));
  EXPECT_FALSE(files.CreateDirectory(BadName()));
  // In this and the next two calls the good file is the source and the bad name the target, so a
  // refusal must come before the source is touched.
  EXPECT_FALSE(files.CopyFile(PathOf("good.doc"), BadName(), true));
  EXPECT_FALSE(files.RenameFile(PathOf("good.doc"), BadName()));
  EXPECT_FALSE(files.ReplaceFile(PathOf("good.doc"), BadName()));
  EXPECT_FALSE(files.DeleteFile(BadName()));
  EXPECT_EQ(files.Stamp(BadName()), std::nullopt);
  EXPECT_EQ(files.Identity(BadName()), std::nullopt);
  // A pattern that is not UTF-8 matches nothing, even though the directory has a file in it.
  EXPECT_TRUE(files.FindFiles(Dir(), "\xD6\xD0*").empty());
  EXPECT_FALSE(files.CopyAccess(PathOf("good.doc"), BadName()));
  // An owner that cannot be looked up counts as not the current user.
  EXPECT_FALSE(files.OwnedByCurrentUser(BadName()));
  // Nothing was made under another name, and the good file is where it was.
  EXPECT_EQ(EntriesOf(""), std::vector<std::string>{"good.doc"});
  EXPECT_EQ(ReadFile("good.doc"), "kept");
}

TEST(NotUtf8Text, ProcessesShellAndRegistryRefuseIt) {
  // The bad bytes are in the command line here, and in the program path in the second start below.
  // A failed start must also give a reason, for the caller to show.
  const ProcessStart start = NativeProcesses().StartProcess("", "\"C:\\\xD6\xD0.exe\"", false);
  EXPECT_FALSE(start.started);
  EXPECT_FALSE(start.reason.empty());
  EXPECT_FALSE(NativeProcesses().StartProcess("C:\\\xD6\xD0.exe", "x", false).started);
  EXPECT_EQ(NativeProcesses().FindSystemProgram("\xD6\xD0"), std::nullopt);
  // Null is also what a claim gets when the marker is already held, so a caller cannot tell the
  // two apart.
  EXPECT_EQ(NativeProcesses().ClaimRunMarker("SelkoDecryption.\xD6\xD0"), nullptr);
  EXPECT_EQ(NativeShell().AssociatedOpenCommand(".\xD6\xD0"), std::nullopt);
  // The cautious answer: a type that cannot be looked up counts as dangerous.
  EXPECT_TRUE(NativeShell().IsDangerousType(".\xD6\xD0"));
  // Text that cannot be expanded comes back unchanged, not empty.
  EXPECT_EQ(NativeShell().ExpandEnvironment("%\xD6\xD0%"), "%\xD6\xD0%");
  EXPECT_EQ(NativeRegistry().ReadClassesRootDefault("\xD6\xD0"), std::nullopt);
}

}  // namespace
}  // namespace selko
