#include "app/Release.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "base/Texts.h"

namespace selko {
namespace {

// A size in whole megabytes, rounded up or down, as the message about the free space gives it.
// The number is written as an unsigned long, as the module's other numbers are, and a size beyond
// that range (only a hostile container declares one) is shown as its largest value.
std::string Megabytes(int64_t bytes, bool roundUp) {
  constexpr int64_t kMegabyte = int64_t{1} << 20;
  const auto whole =
      static_cast<uint64_t>(bytes / kMegabyte + (roundUp && bytes % kMegabyte != 0 ? 1 : 0));
  return std::to_string(static_cast<unsigned long>(
      std::min<uint64_t>(whole, std::numeric_limits<unsigned long>::max())));
}

}  // namespace

Release ReleaseContent(FileSystem& files, ContainerReader& reader, const ReleasePlace& place,
                       Progress* progress) {
  const std::string extension = Extension(Trimmed(reader.Header().name));
  const bool isProgram = IsProgramExtension(extension);
  const std::string outputPath =
      isProgram ? place.programPath
                : place.directory + place.documentName + extension + place.documentSuffix;
  const int64_t contentSize = reader.ReadContentSize();

  // An extension that the system would read as a path, or alter, could make the output another
  // file than the temporary one in the release folder.
  if (!isProgram && !IsSafeFileNameSuffix(extension))
    return {true, texts::TargetStreamFailedText(outputPath), {}, nullptr};
  const std::string outputDirectory = isProgram ? DirectoryOf(outputPath) : place.directory;
  if (const std::optional<int64_t> free = files.FreeSpace(outputDirectory);
      free && contentSize > *free)
    return {true,
            texts::NotEnoughSpace(outputDirectory, Megabytes(contentSize, true),
                                  Megabytes(*free, false)),
            {},
            nullptr,
            true};
  std::unique_ptr<Stream> output =
      isProgram ? files.Open(outputPath, OpenMode::CreateNew, ShareMode::Read)
                : files.Open(outputPath, OpenMode::Create, ShareMode::None);
  if (!output) return {true, texts::TargetStreamFailedText(outputPath), {}, nullptr};
  reader.CopyContent(contentSize, *output, progress);
  if (isProgram) return {false, {}, {}, std::move(output)};
  // The document is on the disk before anyone opens it.
  output->Flush();
  // The document is on the disk before anyone opens it: a power loss while it is open leaves
  // the released content, not torn bytes, for the next start to judge.
  output->Flush();
  return {false, {}, outputPath, nullptr};
}

}  // namespace selko
