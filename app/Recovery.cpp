#include "app/Recovery.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/RecoveryRecord.h"
#include "app/ReleaseFolder.h"
#include "app/RunFiles.h"
#include "app/WriteBack.h"
#include "base/Texts.h"
#include "cipher/PasswordCodec.h"
#include "formats/Container.h"
#include "formats/NameRules.h"

namespace selko {
namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The sweep of one folder that releases documents.
class Sweep {
 public:
  Sweep(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey)
      : platform_(platform), dialog_(dialog), passwordKey_(passwordKey) {}
  void SweepReleaseDirectory(const std::string& directory);

 private:
  // Recovers the run `run` from its record; adds the names in `directory` that must stay.
  void RecoverRun(const std::string& directory, uint32_t run, std::vector<std::string>& staying);

  Platform platform_;
  Dialog& dialog_;
  const TPasswordKey& passwordKey_;
};

void Sweep::SweepReleaseDirectory(const std::string& directory) {
  FileSystem& files = platform_.files;
  System& system = platform_.system;
  const std::string pattern = std::string(kReleasedDocumentName) + ".*";
  std::vector<std::string> staying;
  for (const std::string& name : files.FindFiles(directory, pattern)) {
    const auto run = RunOfReleasedName(name);
    if (!run || name != RunRecordName(*run)) continue;
    // The marker keeps a start that comes at the same moment away from this run's files.
    std::unique_ptr<RunMarker> recovering = system.ClaimRunMarker(RunMarkerName(*run));
    if (recovering) RecoverRun(directory, *run, staying);
  }
  // Whatever else is left of runs that have ended: documents without a record, records that
  // do not parse. Entries that cannot be deleted stay, and so do those of live runs.
  for (const std::string& name : files.FindFiles(directory, pattern)) {
    const auto run = RunOfReleasedName(name);
    if (run && system.RunMarkerHeld(RunMarkerName(*run))) continue;
    if (Contains(staying, name)) continue;
    files.DeleteFile(directory + name);
  }
}

void Sweep::RecoverRun(const std::string& directory, uint32_t run,
                       std::vector<std::string>& staying) {
  FileSystem& files = platform_.files;
  System& system = platform_.system;
  const std::string recordPath = directory + RunRecordName(run);
  std::optional<RecoveryRecord> record = ReadRecoveryRecord(files, recordPath);
  if (!record || !IsRunDocumentName(record->documentName, run)) return;
  if (record->editsKeptInDocument) {
    staying.push_back(RunRecordName(run));
    staying.push_back(record->documentName);
    return;
  }
  const std::string& container = record->containerPath;
  const std::string document = directory + record->documentName;
  const std::string newContainer = document + std::string(kDocumentContainerSuffix);
  const std::string replacement = ReplacementPath(container, run);

  std::optional<std::string> notice;
  // The edits stay where they are when nothing could keep them elsewhere; the record then says
  // so, and this run's files stay.
  auto keptIn = [&](const std::string& path) {
    notice = texts::RecoveredKept(path);
    if (path != document && path != newContainer) return;
    if (path == document) {
      record->editsKeptInDocument = true;
      WriteRecoveryRecord(files, recordPath, *record);
    }
    staying.push_back(RunRecordName(run));
    staying.push_back(path.substr(directory.size()));
  };
  if (files.FileExists(document)) {
    // The document is the newest state of the edits; write-back files made from it are not. A
    // replacement beside the container may be another live run's, while it holds the marker.
    files.DeleteFile(newContainer);
    if (system.ClaimRunMarker(WriteBackMarkerName(files, container))) files.DeleteFile(replacement);
    if (!ContainerHoldsFile(files, container, document)) {
      // The container names the document and holds its password, as the run would have used
      // them.
      std::optional<ContainerHeader> header;
      {
        ContainerReader reader(files, container);
        if (!reader.Failed()) header = reader.Header();
      }
      if (!header || ReadContainerVersion(files, container) != record->containerVersion) {
        keptIn(KeepEdits(files, document).value_or(document));
      } else {
        std::string password;
        DecodePassword(passwordKey_, header->storedPassword, password);
        const WriteBackResult back =
            ProtectAgain(platform_, dialog_, passwordKey_,
                         ReleasedDocument{container, document, password, header->name,
                                          record->containerVersion, run});
        if (back.outcome == WriteBackResult::Outcome::InContainer)
          notice = texts::RecoveredInto(container);
        if (back.outcome == WriteBackResult::Outcome::Kept ||
            back.outcome == WriteBackResult::Outcome::ContainerChanged)
          keptIn(back.keptPath);
      }
    }
  } else {
    // The run ended after writing a whole new container and before putting it in place (the
    // document is deleted only once its container is in place, the new container first).
    std::string whole;
    if (IsCompleteContainer(files, newContainer)) {
      whole = newContainer;
    } else if (IsCompleteContainer(files, replacement)) {
      whole = replacement;
    }
    if (!whole.empty()) {
      switch (PutInPlace(platform_, whole, container, record->containerVersion, run)) {
        case Placed::InPlace:
          notice = texts::RecoveredInto(container);
          break;
        case Placed::ContainerChanged:
        case Placed::Failed:
          if (auto kept =
                  KeepElsewhere(files, whole, std::string(kDocumentContainerSuffix), directory)) {
            keptIn(*kept);
          } else {
            // Tried again at the next start.
            keptIn(whole);
            if (whole == replacement) staying.push_back(RunRecordName(run));
          }
          break;
      }
    }
    if (!Contains(staying, RunRecordName(run))) {
      files.DeleteFile(newContainer);
      if (system.ClaimRunMarker(WriteBackMarkerName(files, container)))
        files.DeleteFile(replacement);
    }
  }
  if (!Contains(staying, RunRecordName(run))) {
    files.DeleteFile(document);
    files.DeleteFile(recordPath);
  }
  if (notice) dialog_.ShowNotice(*notice);
}

}  // namespace

void SweepReleasedDocuments(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey) {
  Sweep sweep(platform, dialog, passwordKey);
  for (const std::string& directory : ReleaseDirectories(platform))
    sweep.SweepReleaseDirectory(directory);
}

}  // namespace selko
