#include "app/Release.h"

#include <optional>

#include "app/RunFiles.h"
#include "app/WriteBack.h"
#include "base/Texts.h"

namespace selko {
namespace {

// Copies the content of the container into the new file `writtenPath` (its name in the
// release folder plus kReleasingSuffix), then moves it to `documentPath`; the partial file goes
// when anything fails, also when an error is raised.
Release WriteAndMove(FileSystem& files, ContainerReader& reader, int64_t contentSize,
                     const std::string& documentPath, Progress* progress) {
  const std::string writtenPath = documentPath + std::string(kReleasingSuffix);
  std::unique_ptr<Stream> output =
      files.Open(writtenPath, OpenMode::CreatePrivate, ShareMode::None);
  if (!output) return {true, texts::TargetStreamFailedText(writtenPath), {}, nullptr};
  try {
    reader.CopyContent(contentSize, *output, progress);
    output->Flush();
  } catch (...) {
    output.reset();
    files.DeleteFile(writtenPath);
    throw;
  }
  output.reset();
  if (!files.RenameFile(writtenPath, documentPath) || !FlushFile(files, documentPath)) {
    files.DeleteFile(writtenPath);
    return {true, texts::TargetStreamFailedText(documentPath), {}, nullptr};
  }
  return {false, {}, documentPath, nullptr};
}

}  // namespace

Release ReleaseContent(FileSystem& files, ContainerReader& reader, const ReleasePlace& place,
                       Progress* progress) {
  const std::string extension = ReleasedExtension(reader.Header().name);
  const bool isProgram = IsProgramExtension(extension);
  const std::string outputPath =
      isProgram ? place.programPath : place.directory + place.documentName + extension;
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
  if (!isProgram && place.movedWhenWhole)
    return WriteAndMove(files, reader, contentSize, outputPath, progress);
  // Either is made afresh for the current user alone.
  std::unique_ptr<Stream> output = files.Open(outputPath, OpenMode::CreatePrivate,
                                              isProgram ? ShareMode::Read : ShareMode::None);
  if (!output) return {true, texts::TargetStreamFailedText(outputPath), {}, nullptr};
  reader.CopyContent(contentSize, *output, progress);
  if (isProgram) return {false, {}, {}, std::move(output)};
  // The document is on the disk before anyone opens it: a power loss while it is open leaves
  // the released content, not torn bytes, for the next start to judge.
  output->Flush();
  return {false, {}, outputPath, nullptr};
}

}  // namespace selko
