#include "app/run/Release.h"

#include <algorithm>
#include <optional>

#include "app/run/RunFiles.h"
#include "base/Error.h"
#include "base/PathRules.h"
#include "base/Texts.h"
#include "formats/NameRules.h"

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

// What a release leaves free on its volume: the system and its other programs need room to go
// on, and a full system drive stops them.
constexpr int64_t kLeastSpaceLeft = int64_t{64} << 20;

int64_t SpaceToLeave(const VolumeSpace& space) {
  return std::max(kLeastSpaceLeft, space.size / 100);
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
  auto noSpace = [&] {
    return Release{true, texts::NotEnoughSpace(outputDirectory), {}, nullptr, true};
  };
  if (!RoomFor(files, outputDirectory, contentSize)) return noSpace();
  if (!isProgram && place.replacesEarlierDocument) files.DeleteFile(outputPath);
  if (!isProgram && place.movedWhenWhole) {
    try {
      return WriteAndMove(files, reader, contentSize, outputPath, progress);
    } catch (const NoSpaceError&) {
      return noSpace();
    }
  }
  // Either is made afresh for the current user alone.
  std::unique_ptr<Stream> output = files.Open(outputPath, OpenMode::CreatePrivate,
                                              isProgram ? ShareMode::Read : ShareMode::None);
  if (!output) return {true, texts::TargetStreamFailedText(outputPath), {}, nullptr};
  // Where the system does not tell the free space, the disk is watched instead: when it fills,
  // the partial output goes at once and the user is told as by the check.
  try {
    reader.CopyContent(contentSize, *output, progress);
    // The document is on the disk before anyone opens it: a power loss while it is open leaves
    // the released content, not torn bytes, for the next start to judge.
    if (!isProgram) output->Flush();
  } catch (const NoSpaceError&) {
    output.reset();
    files.DeleteFile(outputPath);
    return noSpace();
  }
  if (isProgram) return {false, {}, {}, std::move(output)};
  return {false, {}, outputPath, nullptr};
}

bool RoomFor(FileSystem& files, const std::string& directory, int64_t bytes) {
  const std::optional<VolumeSpace> space = files.FreeSpace(directory);
  return !space || bytes <= space->free - SpaceToLeave(*space);
}

bool FlushFile(FileSystem& files, const std::string& path) {
  try {
    std::unique_ptr<Stream> file = files.Open(path, OpenMode::WriteExisting, ShareMode::Read);
    if (!file) return false;
    file->Flush();
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace selko
