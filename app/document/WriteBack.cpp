#include "app/document/WriteBack.h"

#include <memory>

#include "app/run/MarkOfTheWeb.h"
#include "app/run/Release.h"
#include "app/run/Retry.h"
#include "app/run/RunFiles.h"
#include "base/Error.h"
#include "base/PathRules.h"
#include "cipher/PasswordCodec.h"
#include "formats/Container.h"
#include "formats/NameRules.h"
#include "formats/StreamCopy.h"

namespace selko {
namespace {

// How long a run waits for another run of the same container to finish its write-back: about
// ten seconds in all.
constexpr int kWriteBackAttempts = 100;
constexpr int kWriteBackPauseMilliseconds = 100;
// How long the container may be held by another process that reads it (a virus scanner, a
// backup or sync client, another run comparing its document) before it counts as not
// replaceable: about three seconds.
constexpr int kReplaceAttempts = 30;
constexpr int kReplacePauseMilliseconds = 100;

constexpr int kRecoveredNumbers = 1000;

enum class Copied { Done, NameTaken, Failed };

// Copies `from` into a new file `to` that only the current user may open, flushed; a file that
// this call did not create is never written or deleted, and nothing is made when `from` cannot
// be opened.
Copied CopyToNewFile(FileSystem& files, const std::string& from, const std::string& to,
                     Progress* progress = nullptr) {
  bool made = false;
  try {
    std::unique_ptr<Stream> source = files.Open(from, OpenMode::Read, ShareMode::Read);
    if (!source) return Copied::Failed;
    FileError why = FileError::None;
    std::unique_ptr<Stream> target = files.Open(to, OpenMode::CreatePrivate, ShareMode::None, why);
    if (!target) return files.FileExists(to) ? Copied::NameTaken : Copied::Failed;
    made = true;
    const int64_t size = source->Size();
    if (size >= 0 && CopyExactly(*source, *target, size, progress)) {
      target->Flush();
      return Copied::Done;
    }
  } catch (const Error&) {
  }
  if (made) files.DeleteFile(to);
  return Copied::Failed;
}

// Calls `make` with the first "SelkoRecovered<n>" name with `extension` in `directory` that no
// file has, and with the next one as long as a file took the name meanwhile; the name that
// `make` made, or nullopt.
template <typename Make>
std::optional<std::string> MakeUnderFreeName(FileSystem& files, const std::string& directory,
                                             const std::string& extension, Make make) {
  for (int number = 1; number < kRecoveredNumbers; ++number) {
    const std::string name = directory + kRecoveredBaseName + std::to_string(number) + extension;
    if (files.FileExists(name)) continue;
    if (make(name)) return name;
    // A name that another file took meanwhile stays that file's; any other failure ends the
    // attempt.
    if (!files.FileExists(name)) break;
  }
  return std::nullopt;
}

// A container holds its content compressed, or stored where it does not compress: never much
// more than the content, a header and zlib's few bytes per stored block.
int64_t LargestContainerOf(int64_t contentSize) {
  return contentSize + contentSize / 1000 + (int64_t{1} << 16);
}

// The edits kept elsewhere when possible, otherwise in the released document itself.
WriteBackResult Kept(FileSystem& files, const std::string& releasedDocument,
                     const BeforeKeeping& beforeKeeping,
                     WriteBackResult::Outcome outcome = WriteBackResult::Outcome::Kept) {
  return {outcome, KeepEdits(files, releasedDocument, beforeKeeping).value_or(releasedDocument)};
}

}  // namespace

bool RoomToProtect(FileSystem& files, const std::string& documentPath,
                   const std::string& containerPath, int64_t documentSize) {
  return RoomFor(files, DirectoryOf(documentPath),
                 LargestContainerOf(documentSize) + documentSize) &&
         RoomFor(files, DirectoryOf(containerPath), LargestContainerOf(documentSize));
}

std::string ContainerPassword::StoredText(const TPasswordKey& passwordKey) const {
  if (stored) return text;
  std::string storedText;
  EncodePassword(passwordKey, Trimmed(text), storedText);
  return storedText;
}

bool WriteDocumentContainer(FileSystem& files, const TPasswordKey& passwordKey,
                            const std::string& document, const std::string& containerPath,
                            const ContainerPassword& password, const std::string& storedName,
                            Progress* progress, ShareMode documentShare, OpenMode containerMode) {
  return WriteContainerFile(files, document, containerPath, password.StoredText(passwordKey),
                            storedName, progress, documentShare, containerMode);
}

WriteBackResult ProtectAgain(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey,
                             const ReleasedDocument& document, const BeforeKeeping& beforeKeeping) {
  FileSystem& files = platform.files;
  const std::string& releasedDocument = document.path;
  // An application that left the document empty has nothing to protect: the container keeps
  // its previous content.
  if (auto opened = files.Open(releasedDocument, OpenMode::Read, ShareMode::ReadWrite);
      opened && opened->Size() == 0)
    return {WriteBackResult::Outcome::NothingToWrite, {}};
  // A document that holds what the container holds changes nothing: the container keeps its
  // bytes and its last-write time.
  if (ContainerHoldsFile(files, document.containerPath, releasedDocument))
    return {WriteBackResult::Outcome::NothingToWrite, {}};

  // A document that would fill the disk is kept as it is: moved elsewhere in its own folder.
  if (const std::optional<FileStamp> stamp = files.Stamp(releasedDocument);
      stamp && !RoomToProtect(files, document.path, document.containerPath, stamp->size))
    return Kept(files, releasedDocument, beforeKeeping, WriteBackResult::Outcome::NoSpace);

  // The document branch of ProtectFile, except that the plain document stays until the
  // container that holds its content is in place.
  const std::string newContainer = releasedDocument + std::string(kDocumentContainerSuffix);
  // The new container's writing and its copy beside the container are one piece of work.
  const std::unique_ptr<Progress> work = dialog.BeginWork();
  const bool written = WriteDocumentContainer(files, passwordKey, releasedDocument, newContainer,
                                              ContainerPassword::Stored(document.storedPassword),
                                              document.storedName, work.get(), ShareMode::None,
                                              OpenMode::CreatePrivate);
  if (!written) {
    files.DeleteFile(newContainer);
    return Kept(files, releasedDocument, beforeKeeping);
  }
  const Placed placed = document.containerTakesEdits
                            ? PutInPlace(platform, newContainer, document.containerPath,
                                         document.containerVersion, document.run, work.get())
                            : Placed::Failed;
  switch (placed) {
    case Placed::InPlace:
      files.DeleteFile(newContainer);
      files.DeleteFile(releasedDocument);
      return {WriteBackResult::Outcome::InContainer, {}};
    case Placed::ContainerChanged:
      // Another run, or the user, has put something else in the container's place meanwhile:
      // it stays, and these edits are kept beside it.
      files.DeleteFile(newContainer);
      return Kept(files, releasedDocument, beforeKeeping,
                  WriteBackResult::Outcome::ContainerChanged);
    case Placed::Failed:
      break;
  }
  // The new container holds the edits and opens like any other; when it cannot be kept either,
  // the document itself is.
  if (std::optional<std::string> kept =
          KeepElsewhere(files, newContainer, std::string(kDocumentContainerSuffix),
                        DirectoryOf(releasedDocument), beforeKeeping)) {
    files.DeleteFile(releasedDocument);
    return {WriteBackResult::Outcome::Kept, *kept};
  }
  files.DeleteFile(newContainer);
  return Kept(files, releasedDocument, beforeKeeping);
}

Placed PutInPlace(Platform platform, const std::string& newContainer,
                  const std::string& containerPath, const ContainerFingerprint& releasedVersion,
                  uint32_t run, Progress* progress) {
  FileSystem& files = platform.files;
  const std::string replacement = ReplacementPath(containerPath, run);
  // The new container carries the container's mark of the web, in its place or wherever it is
  // kept when it cannot be put there.
  PassOnMarkOfTheWeb(files, containerPath, newContainer);
  // Two runs of one container (two double-clicks, two users of a shared folder) put their edits
  // back one after the other, each checking that the container is still the one it released.
  std::unique_ptr<RunMarker> writingBack;
  if (!RetryWhileBusy(platform.session, kWriteBackAttempts, kWriteBackPauseMilliseconds, [&] {
        writingBack = platform.processes.ClaimRunMarker(WriteBackMarkerName(files, containerPath));
        return writingBack != nullptr;
      }))
    return Placed::Failed;
  auto failed = [&](Placed result) {
    if (replacement != newContainer) files.DeleteFile(replacement);
    return result;
  };
  // The replacement lies beside the container, where others may reach: it is made afresh, for
  // the user alone. Its name is this run's own; what has it (a replacement that an earlier run
  // of the same number left) is deleted, a link without following it, and a file that takes the
  // name after that fails the write-back rather than be written through.
  if (replacement != newContainer) {
    files.DeleteFile(replacement);
    if (CopyToNewFile(files, newContainer, replacement, progress) != Copied::Done)
      return Placed::Failed;
  }
  // What replaces the container is on the disk, and whole, before the old one goes.
  if (!FlushFile(files, replacement) || !IsCompleteContainer(files, replacement))
    return failed(Placed::Failed);
  // The new container keeps the old one's mark of the web, and grants what the old one granted:
  // the move that puts it in place keeps the moved file's own access list, not the replaced
  // one's.
  if (replacement != newContainer) PassOnMarkOfTheWeb(files, containerPath, replacement);
  if (!files.CopyAccess(containerPath, replacement)) return failed(Placed::Failed);
  // Only a container that can be read and holds another version has changed. One that another
  // process holds cannot be read or replaced just now: it is tried again for a while, and then
  // the new container is kept.
  bool changed = false;
  if (!RetryWhileBusy(platform.session, kReplaceAttempts, kReplacePauseMilliseconds, [&] {
        const std::optional<ContainerFingerprint> version =
            ReadContainerFingerprint(files, containerPath);
        if (!version) return false;
        changed = *version != releasedVersion;
        return changed || files.ReplaceFile(replacement, containerPath);
      }))
    return failed(Placed::Failed);
  if (changed) return failed(Placed::ContainerChanged);
  // A move within a volume is written through only when the file system's journal is: the
  // container is flushed, which puts the move on the disk as well, before the caller deletes
  // the copies that a power loss could otherwise leave as the only ones.
  FlushFile(files, containerPath);
  return Placed::InPlace;
}

std::optional<std::string> KeepElsewhere(FileSystem& files, const std::string& path,
                                         const std::string& extension, const std::string& directory,
                                         const BeforeKeeping& beforeKeeping) {
  return MakeUnderFreeName(files, directory, extension, [&](const std::string& name) {
    return (!beforeKeeping || beforeKeeping(name)) && MoveOrCopy(files, path, name);
  });
}

bool MoveOrCopy(FileSystem& files, const std::string& source, const std::string& target) {
  // A move fails on a taken name, which is then left as it is.
  if (files.RenameFile(source, target)) {
    FlushFile(files, target);
    return true;
  }
  // A file that cannot be moved (held by another process that still lets it be read, or in a
  // folder that refuses renames) may still be copied, into a file that this call creates, and
  // that carries the source's mark of the web as the moved file would.
  if (CopyToNewFile(files, source, target) != Copied::Done) return false;
  PassOnMarkOfTheWeb(files, source, target);
  files.DeleteFile(source);
  return true;
}

std::optional<std::string> KeepContainerCopy(FileSystem& files, const std::string& containerPath,
                                             const ContainerFingerprint& version,
                                             const std::string& directory) {
  return MakeUnderFreeName(files, directory, std::string(kDocumentContainerSuffix),
                           [&](const std::string& name) {
                             if (CopyToNewFile(files, containerPath, name) != Copied::Done)
                               return false;
                             PassOnMarkOfTheWeb(files, containerPath, name);
                             // Only a copy of `version` is the one asked for.
                             if (ReadContainerFingerprint(files, name) == version) return true;
                             files.DeleteFile(name);
                             return false;
                           });
}

std::optional<std::string> KeepEdits(FileSystem& files, const std::string& releasedDocument,
                                     const BeforeKeeping& beforeKeeping) {
  if (!files.FileExists(releasedDocument)) return std::nullopt;
  return KeepElsewhere(files, releasedDocument, Extension(releasedDocument),
                       DirectoryOf(releasedDocument), beforeKeeping)
      .value_or(releasedDocument);
}

Checkpoint CheckpointDocument(Platform platform, const TPasswordKey& passwordKey,
                              const ReleasedDocument& document, Progress* progress) {
  FileSystem& files = platform.files;
  const std::optional<FileStamp> before = files.Stamp(document.path);
  if (!before || before->size == 0) return {SaveProtection::Refused, {}};
  // Tried again later: the user or the editor may free some space meanwhile.
  if (!RoomToProtect(files, document.path, document.containerPath, before->size))
    return {SaveProtection::TryLater, {}};
  const std::string newContainer = document.path + std::string(kDocumentContainerSuffix);
  std::optional<ContainerFingerprint> version;
  try {
    // The editor keeps the document open and may save again at any moment: it is read sharing
    // it, and a document that changed during the reading gives no checkpoint.
    if (WriteDocumentContainer(files, passwordKey, document.path, newContainer,
                               ContainerPassword::Stored(document.storedPassword),
                               document.storedName, progress, ShareMode::ReadWrite,
                               OpenMode::CreatePrivate) &&
        files.Stamp(document.path) == before)
      version = ReadContainerFingerprint(files, newContainer);
  } catch (const Error&) {
    version.reset();
  }
  Checkpoint result{SaveProtection::TryLater, {}};
  if (version) {
    switch (PutInPlace(platform, newContainer, document.containerPath, document.containerVersion,
                       document.run, progress)) {
      case Placed::InPlace:
        result = {SaveProtection::InPlace, *version};
        break;
      case Placed::ContainerChanged:
        result.outcome = SaveProtection::Refused;
        break;
      case Placed::Failed:
        break;
    }
  }
  files.DeleteFile(newContainer);
  return result;
}

}  // namespace selko
