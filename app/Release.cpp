#include "app/Release.h"

#include <optional>

#include "base/PathRules.h"
#include "base/Texts.h"
#include "formats/NameRules.h"

namespace selko {

Release ReleaseContent(FileSystem& files, ContainerReader& reader, const ReleasePlace& place,
                       Progress* progress) {
  const std::string extension = ReleasedExtension(reader.Header().name);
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
    return {true, texts::NotEnoughSpace(outputDirectory), {}, nullptr, true};
  if (!isProgram && place.replacesEarlierDocument) files.DeleteFile(outputPath);
  // Either is made afresh for the current user alone.
  std::unique_ptr<Stream> output =
      files.Open(outputPath, OpenMode::CreatePrivate, isProgram ? ShareMode::Read : ShareMode::None);
  if (!output) return {true, texts::TargetStreamFailedText(outputPath), {}, nullptr};
  reader.CopyContent(contentSize, *output, progress);
  if (isProgram) return {false, {}, {}, std::move(output)};
  // The document is on the disk before anyone opens it: a power loss while it is open leaves
  // the released content, not torn bytes, for the next start to judge.
  output->Flush();
  return {false, {}, outputPath, nullptr};
}

}  // namespace selko
