// Protecting files with the module's ProtectFile on the real file system (through protect_tool,
// which runs beside a copy of the module): a document becomes a container beside it, a program
// becomes the module followed by its container and the tail, under its own name. The program
// unlock tests start programs protected this way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/UiDriver.h"
#include "support/ModuleCopy.h"
#include "support/TestPrograms.h"

namespace selko::e2e {
namespace {

constexpr std::string_view kTailMarker = "ZuvEncrypt";
constexpr size_t kTailSize = 14;

enum class Branch { Document, Program };

struct ProtectCase {
  const char* name;
  std::wstring_view fileName;
  Branch branch;
};

void PrintTo(const ProtectCase& protectCase, std::ostream* out) {
  *out << protectCase.name;
}

const ProtectCase kProtectCases[] = {
    {"Program", L"Tool.exe", Branch::Program},
    {"ProgramInCapitals", L"SETUP.EXE", Branch::Program},
    {"CommandProgram", L"Run.Com", Branch::Program},
    {"BatchProgram", L"x.BAT", Branch::Program},
    {"ProgramBehindDocumentExtension", L"archive.txt.exe", Branch::Program},
    {"Document", L"Report.doc", Branch::Document},
    {"DocumentBehindProgramExtension", L"report.exe.txt", Branch::Document},
    {"NoExtension", L"notes", Branch::Document},
    {"ChineseName", L"报告.doc", Branch::Document},
};

class ProtectFileTest : public ::testing::TestWithParam<ProtectCase> {
 protected:
  ModuleCopy module_;
};

// The container that a protected program carries: the 4 bytes before the marker give its
// length plus 4, counted back from the marker.
std::optional<std::string> CarriedContainer(const std::string& program, size_t stubSize) {
  if (program.size() < stubSize + kTailSize) return std::nullopt;
  int32_t tailLength = 0;
  std::memcpy(&tailLength, program.data() + program.size() - kTailSize, sizeof tailLength);
  const size_t containerSize = program.size() - stubSize - kTailSize;
  if (tailLength < 4 || static_cast<size_t>(tailLength) != containerSize + 4) return std::nullopt;
  return program.substr(stubSize, containerSize);
}

TEST_P(ProtectFileTest, ProtectsIntoTheLayoutOfItsBranchAndReadsBack) {
  const ProtectCase& protectCase = GetParam();
  const std::wstring path = module_.PathOf(protectCase.fileName);
  const auto content = ReadFileBytes(TestProgramPath(kSampleProgram));
  ASSERT_TRUE(content.has_value());
  WriteFile(path, *content);

  // The password is trimmed before it is stored.
  ASSERT_TRUE(Protect(module_, path, L"  pass word  "));

  std::wstring container = path + L".zuvec";
  if (protectCase.branch == Branch::Program) {
    EXPECT_FALSE(FileExists(container));
    const auto program = ReadFileBytes(path);
    const auto stub = ReadFileBytes(module_.ExePath());
    ASSERT_TRUE(program.has_value()) << "the program is gone";
    ASSERT_TRUE(stub.has_value());
    EXPECT_EQ(program->compare(0, stub->size(), *stub), 0)
        << "the protected program does not start with the module";
    EXPECT_EQ(program->substr(program->size() - kTailMarker.size()), kTailMarker);
    const auto carried = CarriedContainer(*program, stub->size());
    ASSERT_TRUE(carried.has_value()) << "the tail length does not give the container";
    container = module_.PathOf(L"carried.container");
    WriteFile(container, *carried);
    EXPECT_FALSE(FileExists(module_.PathOf(L"ZuvHeader.exe")));
    EXPECT_FALSE(FileExists(path + L".zuve"));
  } else {
    EXPECT_FALSE(FileExists(path)) << "the plain document is still there";
  }

  const auto readBack = ReadContainerBack(container);
  ASSERT_TRUE(readBack.has_value()) << "no readable container";
  EXPECT_EQ(readBack->storedName, CodePage936(path));
  EXPECT_EQ(readBack->password, "pass word");
  EXPECT_EQ(readBack->content, *content);
}

INSTANTIATE_TEST_SUITE_P(Protect, ProtectFileTest, ::testing::ValuesIn(kProtectCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty file is not protected, whatever its branch, and stays as it was.
TEST(ProtectEmptyFileTest, RefusesAndLeavesFile) {
  const ModuleCopy module;
  for (const std::wstring_view name : {L"Empty.doc", L"Empty.exe"}) {
    SCOPED_TRACE(Utf8(name));
    const std::wstring path = module.PathOf(name);
    WriteFile(path, "");
    EXPECT_EQ(ProtectExitCode(module, path, L"secret"), std::optional<DWORD>(kProtectRefused));
    EXPECT_EQ(ReadFileBytes(path), std::optional<std::string>(""));
    EXPECT_FALSE(FileExists(path + L".zuvec"));
    EXPECT_FALSE(FileExists(module.PathOf(L"ZuvHeader.exe")));
  }
}

}  // namespace
}  // namespace selko::e2e
