#include "app/document/SavedBeside.h"

#include <optional>

#include "app/document/EditorWatch.h"
#include "app/document/WriteBack.h"
#include "app/run/MarkOfTheWeb.h"
#include "app/run/Release.h"
#include "app/run/RunFiles.h"
#include "base/AsciiText.h"
#include "base/Error.h"
#include "base/PathRules.h"
#include "formats/Container.h"
#include "formats/NameRules.h"
#include "platform/TextEncoding.h"

namespace selko {
namespace {

constexpr int kBesideNumbers = 1000;

bool EndsWithNoCase(const std::string& text, std::string_view end) {
  return text.size() >= end.size() &&
         AsciiLowerCased(text.substr(text.size() - end.size())) == AsciiLowerCased(end);
}

// Moves, or else copies, the new container `written` beside the container under the first free
// name; that name, or nullopt when the container's folder takes none.
// The container beside `origin`'s container that holds exactly the file at `path`, among those
// named for `tail`; nullopt when none does.
std::optional<std::string> BesideContainerHolding(FileSystem& files,
                                                  const SavedBesideOrigin& origin,
                                                  const std::string& tail,
                                                  const std::string& path) {
  for (int number = 1; number < kBesideNumbers; ++number) {
    const std::string target =
        BesideContainerPath(origin.containerPath, origin.storedName, tail, number);
    // The names are taken in order: past the first free one, none was made.
    if (!files.FileExists(target)) break;
    if (ContainerHoldsFile(files, target, path)) return target;
  }
  return std::nullopt;
}

std::optional<std::string> PlaceBesideContainer(FileSystem& files, const std::string& written,
                                                const SavedBesideOrigin& origin,
                                                const std::string& tail) {
  for (int number = 1; number < kBesideNumbers; ++number) {
    const std::string target =
        BesideContainerPath(origin.containerPath, origin.storedName, tail, number);
    if (files.FileExists(target)) continue;
    if (MoveOrCopy(files, written, target)) {
      // It grants what the container grants; made for the user alone, it stays so otherwise.
      files.CopyAccess(origin.containerPath, target);
      return target;
    }
    // A name that another file took meanwhile stays that file's; any other failure is the
    // folder's.
    if (!files.FileExists(target)) break;
  }
  return std::nullopt;
}

}  // namespace

bool IsSavedBesideName(const std::string& name, uint32_t run, const std::string& documentName) {
  const std::string record = AsciiLowerCased(RunRecordName(run));
  const std::string lower = AsciiLowerCased(name);
  return RunOfReleasedName(name) == run && lower != AsciiLowerCased(documentName) &&
         lower.compare(0, record.size(), record) != 0 &&
         !EndsWithNoCase(name, kDocumentContainerSuffix) && !EndsWithNoCase(name, kReleasingSuffix);
}

std::vector<std::string> SavedBesideNames(FileSystem& files, const std::string& directory,
                                          uint32_t run, const std::string& documentName) {
  std::vector<std::string> names;
  for (const std::string& name : files.FindFiles(directory, RunDocumentName(run) + "*"))
    if (IsSavedBesideName(name, run, documentName)) names.push_back(name);
  return names;
}

std::string BesideContainerPath(const std::string& containerPath, const std::string& storedName,
                                const std::string& tail, int number) {
  const std::string directory = DirectoryOf(containerPath);
  std::string stem = containerPath.substr(directory.size());
  if (EndsWithNoCase(stem, kDocumentContainerSuffix))
    stem.resize(stem.size() - kDocumentContainerSuffix.size());
  const std::string extension = ReleasedExtension(storedName);
  if (!extension.empty() && EndsWithNoCase(stem, extension))
    stem.resize(stem.size() - extension.size());
  if (number > 1) stem += " (" + std::to_string(number) + ")";
  return directory + stem + tail + std::string(kDocumentContainerSuffix);
}

std::string BesideStoredName(const std::string& storedName, const std::string& tail) {
  const std::string name(Trimmed(storedName));
  return name.substr(0, name.size() - CodePage936Extension(name).size()) +
         CodePage936FromUtf8(tail);
}

BesideProtection ProtectSavedBeside(FileSystem& files, const TPasswordKey& passwordKey,
                                    const SavedBesideOrigin& origin, const std::string& directory,
                                    const std::string& name, uint32_t run) {
  const std::string path = directory + name;
  const std::string tail = name.substr(RunDocumentName(run).size());
  if (std::optional<std::string> earlier = BesideContainerHolding(files, origin, tail, path))
    return {BesideProtection::Outcome::Protected, *earlier};
  // Written in the release folder first, where only the user reaches, and read back whole before
  // it goes beside the container. A file of that name is one that an earlier try left.
  const std::string written = path + std::string(kDocumentContainerSuffix);
  files.DeleteFile(written);
  bool whole = false;
  try {
    // Read sharing it with readers only: an editor that still writes it makes the reading fail
    // rather than give a part of a save.
    whole = WriteDocumentContainer(files, passwordKey, path, written,
                                   ContainerPassword::Stored(origin.storedPassword),
                                   BesideStoredName(origin.storedName, tail), nullptr,
                                   ShareMode::Read, OpenMode::CreatePrivate) &&
            FlushFile(files, written) && IsCompleteContainer(files, written);
  } catch (const Error&) {
    whole = false;
  }
  // Owner files that an editor left beside the saved file go with it.
  auto gone = [&](BesideProtection::Outcome outcome, const std::string& at) {
    for (const std::string& owner : OwnerFileNames(name)) files.DeleteFile(directory + owner);
    return BesideProtection{outcome, at};
  };
  if (whole) {
    PassOnMarkOfTheWeb(files, origin.containerPath, written);
    std::optional<std::string> placed = PlaceBesideContainer(files, written, origin, tail);
    if (!placed)
      placed = KeepElsewhere(files, written, std::string(kDocumentContainerSuffix), directory);
    if (placed) return {BesideProtection::Outcome::Protected, *placed};
  }
  files.DeleteFile(written);
  // Kept plain, the edits carry the container's mark like every file made from it.
  PassOnMarkOfTheWeb(files, origin.containerPath, path);
  if (std::optional<std::string> kept = KeepElsewhere(files, path, Extension(path), directory))
    return gone(BesideProtection::Outcome::Kept, *kept);
  return {BesideProtection::Outcome::Left, path};
}

void LetGoSavedFile(FileSystem& files, const std::string& directory, const std::string& name) {
  files.DeleteFile(directory + name);
  for (const std::string& owner : OwnerFileNames(name)) files.DeleteFile(directory + owner);
}

}  // namespace selko
