// The start-up sweep of the files that document runs leave beside the module or in the per-user
// release folder. A run that ended abnormally (killed, crashed, the power gone) leaves its
// released document, perhaps with the user's edits, and its recovery record; a run that ended while
// writing back may also leave its new container ("<document>.zuvec") or the replacement beside the
// container
// ("<container>.zuvtmp"). Edits go back into their container when it is the one that was
// released, and are kept under a "SelkoRecovered" name otherwise; the user is told which.
#include <algorithm>

#include "app/HeadUnit.h"
#include "app/ReleaseFolder.h"
#include "app/RunFiles.h"
#include "base/Texts.h"
#include "formats/Container.h"
#include "formats/NameRules.h"

namespace selko {
namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void TPasswordForm::SweepReleasedDocuments() {
  for (const std::string& directory : ReleaseDirectories(platform_))
    SweepReleaseDirectory(directory);
}

void TPasswordForm::SweepReleaseDirectory(const std::string& directory) {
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

void TPasswordForm::RecoverRun(const std::string& directory, uint32_t run,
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
  const std::string replacement = ReplacementPath(container);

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
    if (system.ClaimRunMarker(WriteBackMarkerName(container))) files.DeleteFile(replacement);
    if (!ContainerHoldsFile(files, container, document)) {
      // The container names the document and holds its password, as the run would have used
      // them.
      const std::string storedFileName = storedFileName_;
      ContainerReadResult read = ReadContainerFile(files, container, {}, ContainerMode::Password,
                                                   directory, storedFileName_);
      if (read.failed || files.Stamp(container) != record->containerStamp) {
        keptIn(KeepEdits(document).value_or(document));
      } else {
        std::string password;
        DecodePassword(read.text, password);
        const WriteBack back = ProtectAgain(container, document, password, record->containerStamp);
        if (back.outcome == WriteBack::Outcome::InContainer)
          notice = texts::RecoveredInto(container);
        if (back.outcome == WriteBack::Outcome::Kept ||
            back.outcome == WriteBack::Outcome::ContainerChanged)
          keptIn(back.keptPath);
      }
      storedFileName_ = storedFileName;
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
      switch (PutInPlace(whole, container, record->containerStamp)) {
        case Placed::InPlace:
          notice = texts::RecoveredInto(container);
          break;
        case Placed::ContainerChanged:
        case Placed::Failed:
          if (auto kept = KeepElsewhere(whole, std::string(kDocumentContainerSuffix), directory)) {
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
      if (system.ClaimRunMarker(WriteBackMarkerName(container))) files.DeleteFile(replacement);
    }
  }
  if (!Contains(staying, RunRecordName(run))) {
    files.DeleteFile(document);
    files.DeleteFile(recordPath);
  }
  if (notice) dialog_.ShowNotice(*notice);
}

}  // namespace selko
