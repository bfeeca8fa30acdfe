// libFuzzer target: arbitrary bytes as a container file, its header read and its content
// released as the module releases it, and as a protected program that ExtractPayloadToNewFile
// copies a container out of. Besides the sanitizers it checks that every call ends in a result or a
// raised Error, that a successful release names its output, and that no call leaves a file
// other than the expected ones, in the work folder or anywhere else reachable through the
// stored name.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/run/Release.h"
#include "base/Error.h"
#include "formats/Container.h"
#include "formats/Payload.h"
#include "fuzz/FuzzCheck.h"
#include "platform/NativePlatform.h"

namespace {

using selko::fuzz::Check;

// A work folder with an empty "module" folder inside, made once per process. Its parent holds
// one more empty folder level, so that an output that climbs out of "module" would land in a
// folder that the checks see.
struct WorkFolder {
  std::string root;
  std::string dir;
  std::string module;

  WorkFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "selko-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    root = pattern + "/";
    dir = root + "work/";
    module = dir + "module/";
    std::filesystem::create_directories(module);
  }
  ~WorkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

// Removes what one input made and aborts on anything that should not be there.
void CleanUp(const WorkFolder& work) {
  selko::FileSystem& files = selko::NativeFileSystem();
  for (const auto& name : files.FindFiles(work.root, "*"))
    Check(name == "work", "entry beside work");
  for (const auto& name : files.FindFiles(work.dir, "*")) {
    Check(name == "input" || name == "program" || name == "payload" || name == "module",
          "unexpected entry in the work folder");
    if (name != "module") files.DeleteFile(work.dir + name);
  }
  for (const auto& name : files.FindFiles(work.module, "*")) {
    Check(name.rfind("TmpZuvFile", 0) == 0, "output not named TmpZuvFile");
    Check(files.DeleteFile(work.module + name), "output is not a plain file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static WorkFolder work;
  selko::FileSystem& files = selko::NativeFileSystem();
  const std::string input = work.dir + "input";
  {
    auto stream = files.Open(input, selko::OpenMode::Create, selko::ShareMode::None);
    Check(stream != nullptr, "cannot write the input file");
    if (size > 0) stream->Write(data, size);
  }

  try {
    selko::ContainerReader reader(files, input);
    if (!reader.Failed()) {
      const selko::Release release = selko::ReleaseContent(
          files, reader, selko::ReleasePlace{work.dir + "program", work.module});
      if (!release.failed)
        Check(
            release.document.empty() || release.document.rfind(work.module + "TmpZuvFile", 0) == 0,
            "release names another output");
    }
  } catch (const selko::Error&) {
    // Raising is one of the two ways in which a damaged container may end.
  }

  const std::string payload = work.dir + "payload";
  {
    const std::unique_ptr<selko::Stream> executable = selko::HoldExecutable(files, input);
    Check(executable != nullptr, "cannot hold the input file");
    const bool extracted = selko::ExtractPayloadToNewFile(files, *executable, payload) != nullptr;
    Check(files.FileExists(payload) == extracted,
          extracted ? "payload reported but missing" : "failed extraction left a payload file");
  }

  CleanUp(work);
  return 0;
}
