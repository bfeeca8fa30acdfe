#include "app/document/Recovery.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/document/EditorWatch.h"
#include "app/document/RecoveryRecord.h"
#include "app/document/ReleaseFolder.h"
#include "app/document/SavedBeside.h"
#include "app/document/WriteBack.h"
#include "app/run/RunFiles.h"
#include "base/AsciiText.h"
#include "base/Error.h"
#include "base/PathRules.h"
#include "base/Texts.h"
#include "formats/Container.h"
#include "formats/NameRules.h"

namespace selko {
namespace {

constexpr size_t kCompareChunk = 1 << 16;

// Names compare as the system compares them, without regard to case: a file that an editor
// saved through a temporary file may come back spelled otherwise.
bool SameName(const std::string& a, const std::string& b) {
  return AsciiLowerCased(a) == AsciiLowerCased(b);
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& listed) { return SameName(listed, name); });
}

// `name` as the listing spells it, so that a notice names the file as the user sees it.
std::string AsListed(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& listed : names)
    if (SameName(listed, name)) return listed;
  return name;
}

// True when both files could be read whole and hold the same bytes.
bool SameBytes(FileSystem& files, const std::string& first, const std::string& second) {
  try {
    auto a = files.Open(first, OpenMode::Read, ShareMode::Read);
    auto b = files.Open(second, OpenMode::Read, ShareMode::Read);
    if (!a || !b || a->Size() < 0 || a->Size() != b->Size()) return false;
    std::string chunkA(kCompareChunk, '\0');
    std::string chunkB(kCompareChunk, '\0');
    while (true) {
      const size_t gotA = a->Read(chunkA.data(), chunkA.size());
      const size_t gotB = b->Read(chunkB.data(), chunkB.size());
      if (gotA != gotB || chunkA.compare(0, gotA, chunkB, 0, gotB) != 0) return false;
      if (gotA == 0) return true;
    }
  } catch (const Error&) {
    return false;
  }
}

// The header of the container at `path`, or nullopt when it cannot be read now.
std::optional<ContainerHeader> ReadHeader(FileSystem& files, const std::string& path) {
  ContainerReader reader(files, path);
  if (reader.Failed()) return std::nullopt;
  return reader.Header();
}

// What a start does with the files of one ended run.
enum class Verdict {
  // The run is judged: its files go.
  Done,
  // What the run left cannot be judged now (a file that cannot be read, a container that is
  // away), or its edits stay where they are: nothing of it is deleted.
  Leave,
};

// The recovery of one ended run whose record was read, while this start holds its marker.
class RunRecovery {
 public:
  RunRecovery(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey,
              const std::string& directory, uint32_t run, RecoveryRecord record,
              const std::vector<std::string>& runNames)
      : platform_(platform),
        files_(platform.files),
        dialog_(dialog),
        passwordKey_(passwordKey),
        directory_(directory),
        recordPath_(directory + RunRecordName(run)),
        record_(std::move(record)),
        container_(record_.containerPath),
        document_(directory + AsListed(runNames, record_.documentName)),
        newContainer_(document_ + std::string(kDocumentContainerSuffix)),
        replacement_(ReplacementPath(container_, run)),
        run_(run),
        documentListed_(Contains(runNames, record_.documentName)),
        newContainerListed_(
            Contains(runNames, record_.documentName + std::string(kDocumentContainerSuffix))) {}

  Verdict Recover();
  // Shown once the run's files are gone.
  const std::optional<std::string>& Notice() const { return notice_; }

 private:
  Verdict RecoverDocument();
  Verdict RecoverWrittenContainer();
  Verdict FinishKeeping();
  // Protects the document again and puts it in the container's place, keeping the previous
  // container beside the document.
  Verdict WriteBack();
  // Puts `whole`, this run's new container, in the container's place after keeping the
  // previous container; the edits are kept elsewhere when the container changes meanwhile.
  Verdict PutWrittenInPlace(const std::string& whole);
  // Keeps the edits in `source` under a "SelkoRecovered" name with `extension`; the record
  // names that place before anything moves, so that a start that ends on the way is followed by
  // one that tells the user. nullopt, with `source` where it was, when they could not be kept.
  std::optional<std::string> Keep(const std::string& source, const std::string& extension);
  // The edits in the document, kept elsewhere, or in the document itself when nothing could
  // keep them elsewhere.
  Verdict KeepDocument();
  // The container cannot be read now, and the run is left for a later start. When the container
  // is away (its drive or share cannot be reached now, or it is no longer there), the user is
  // told once where the edits wait, in `edits`, and which container they belong to.
  Verdict LeaveForLater(const std::string& edits);
  // True when `path` is a whole new container that this run wrote.
  bool WrittenByRun(const std::string& path);
  void DeleteWriteBackFiles();

  Platform platform_;
  FileSystem& files_;
  Dialog& dialog_;
  const TPasswordKey& passwordKey_;
  const std::string directory_;
  const std::string recordPath_;
  RecoveryRecord record_;
  const std::string container_;
  const std::string document_;
  const std::string newContainer_;
  const std::string replacement_;
  const uint32_t run_;
  const bool documentListed_;
  const bool newContainerListed_;
  std::optional<std::string> notice_;
  // A write of the record failed: the edits were not moved, and a later start tries again.
  bool recordUnwritten_ = false;
};

Verdict RunRecovery::Recover() {
  if (record_.editsKeptInDocument) return Verdict::Leave;
  if (!record_.noticePath.empty()) return FinishKeeping();
  return documentListed_ ? RecoverDocument() : RecoverWrittenContainer();
}

Verdict RunRecovery::RecoverDocument() {
  // The document is the newest state of the edits; this run's write-back files made from it
  // are not.
  const std::optional<ContainerFingerprint> version = ReadContainerFingerprint(files_, container_);
  // A container that cannot be read now (held by another program, on a drive or share that is
  // away) is judged at a later start.
  if (!version) return LeaveForLater(document_);
  if (record_.written && *version == *record_.written) {
    // The run, or a start before this one, put the edits in place and ended before it deleted
    // the document. An editor that saved the document again since then has edits that the
    // container lacks: they go in over the version put in place.
    if (ContainerHoldsFile(files_, container_, document_)) {
      DeleteWriteBackFiles();
      return Verdict::Done;
    }
    record_.containerVersion = *record_.written;
    record_.written.reset();
  }
  if (*version != record_.containerVersion) return KeepDocument();
  if (ContainerHoldsFile(files_, container_, document_)) {
    DeleteWriteBackFiles();
    return Verdict::Done;
  }
  return WriteBack();
}

Verdict RunRecovery::RecoverWrittenContainer() {
  // The run ended after writing a whole new container and before putting it in place: the
  // document is deleted only once its container is in place, the new container first. Only a
  // file of the version that the record names is this run's.
  std::string whole;
  if (newContainerListed_ && WrittenByRun(newContainer_)) {
    whole = newContainer_;
  } else if (WrittenByRun(replacement_)) {
    whole = replacement_;
  }
  if (whole.empty()) {
    // A new container that the run did not finish writing; a replacement of another run stays.
    files_.DeleteFile(newContainer_);
    return Verdict::Done;
  }
  const std::optional<ContainerFingerprint> version = ReadContainerFingerprint(files_, container_);
  if (!version) return LeaveForLater(whole);
  if (*version == *record_.written) {
    DeleteWriteBackFiles();
    return Verdict::Done;
  }
  if (*version != record_.containerVersion) {
    const std::optional<std::string> kept = Keep(whole, std::string(kDocumentContainerSuffix));
    if (!kept) return Verdict::Leave;
    DeleteWriteBackFiles();
    notice_ = texts::RecoveredKept(container_, *kept);
    return Verdict::Done;
  }
  return PutWrittenInPlace(whole);
}

Verdict RunRecovery::FinishKeeping() {
  // A start was moving the edits to the place that the record names when it ended.
  std::string source;
  if (documentListed_) {
    source = document_;
  } else if (newContainerListed_ && WrittenByRun(newContainer_)) {
    source = newContainer_;
  } else if (WrittenByRun(replacement_)) {
    source = replacement_;
  }
  if (!source.empty()) {
    const std::optional<std::string> kept = Keep(source, Extension(record_.noticePath));
    if (!kept) return Verdict::Leave;
    record_.noticePath = *kept;
  }
  DeleteWriteBackFiles();
  notice_ = texts::RecoveredKept(container_, record_.noticePath);
  return Verdict::Done;
}

Verdict RunRecovery::WriteBack() {
  // The container names the document and holds its password, as the run would have used them.
  const std::optional<ContainerHeader> header = ReadHeader(files_, container_);
  if (!header) return Verdict::Leave;
  {
    auto opened = files_.Open(document_, OpenMode::Read, ShareMode::Read);
    const int64_t size = opened ? opened->Size() : -1;
    // A document that cannot be opened or measured now is judged at a later start.
    if (size < 0) return Verdict::Leave;
    if (size == 0) {
      // An application that left the document empty has nothing to protect.
      DeleteWriteBackFiles();
      return Verdict::Done;
    }
    // A write-back that would fill the disk keeps the edits as they are instead.
    if (!RoomToProtect(files_, document_, container_, size)) {
      opened.reset();
      return KeepDocument();
    }
  }
  bool written = false;
  {
    // The stored password goes back as it is: this module's password key may not be the one
    // that the container's password was stored under.
    const std::unique_ptr<Progress> work = dialog_.BeginWork();
    written =
        WriteDocumentContainer(files_, passwordKey_, document_, newContainer_,
                               ContainerPassword::Stored(header->storedPasswordAsStored),
                               header->name, work.get(), ShareMode::None, OpenMode::CreatePrivate);
  }
  const std::optional<ContainerFingerprint> version =
      written ? ReadContainerFingerprint(files_, newContainer_) : std::nullopt;
  if (!version || !IsCompleteContainer(files_, newContainer_) ||
      !RecordWriteBack(files_, recordPath_, record_, *version)) {
    files_.DeleteFile(newContainer_);
    return Verdict::Leave;
  }
  // The document stays the source of a later start's write-back.
  const Verdict verdict = PutWrittenInPlace(newContainer_);
  if (verdict == Verdict::Leave) files_.DeleteFile(newContainer_);
  return verdict;
}

Verdict RunRecovery::PutWrittenInPlace(const std::string& whole) {
  // The previous container is kept beside the document, of the version released only.
  const std::optional<std::string> previous =
      KeepContainerCopy(files_, container_, record_.containerVersion, directory_);
  if (!previous) return Verdict::Leave;
  switch (PutInPlace(platform_, whole, container_, record_.containerVersion, run_)) {
    case Placed::InPlace:
      DeleteWriteBackFiles();
      notice_ = texts::RecoveredIntoKeepingPrevious(container_, *previous);
      return Verdict::Done;
    case Placed::ContainerChanged:
    case Placed::Failed:
      break;
  }
  // The previous version is the container's own: it stays there.
  files_.DeleteFile(*previous);
  const std::optional<std::string> kept = Keep(whole, std::string(kDocumentContainerSuffix));
  if (!kept) return Verdict::Leave;
  DeleteWriteBackFiles();
  notice_ = texts::RecoveredKept(container_, *kept);
  return Verdict::Done;
}

Verdict RunRecovery::KeepDocument() {
  if (const std::optional<std::string> kept = Keep(document_, Extension(document_))) {
    DeleteWriteBackFiles();
    notice_ = texts::RecoveredKept(container_, *kept);
    return Verdict::Done;
  }
  // A record that could not be written now is tried again at a later start.
  if (recordUnwritten_ || !record_.noticePath.empty()) return Verdict::Leave;
  // Nothing could keep the edits under another name: the document stays as the user's copy,
  // and the record tells later starts to leave it alone.
  record_.editsKeptInDocument = true;
  if (WriteRecoveryRecord(files_, recordPath_, record_))
    notice_ = texts::RecoveredKept(container_, document_);
  return Verdict::Leave;
}

std::optional<std::string> RunRecovery::Keep(const std::string& source,
                                             const std::string& extension) {
  const std::string recorded = record_.noticePath;
  if (!recorded.empty()) {
    // A start that was keeping the edits there ended: it may have made the copy already.
    if (files_.FileExists(recorded) && SameBytes(files_, source, recorded)) {
      files_.DeleteFile(source);
      return recorded;
    }
    if (MoveOrCopy(files_, source, recorded)) return recorded;
  }
  const std::optional<std::string> kept =
      KeepElsewhere(files_, source, extension, directory_, [&](const std::string& name) {
        record_.noticePath = name;
        if (WriteRecoveryRecord(files_, recordPath_, record_)) return true;
        recordUnwritten_ = true;
        return false;
      });
  if (kept) return kept;
  record_.noticePath.clear();
  WriteRecoveryRecord(files_, recordPath_, record_);
  return std::nullopt;
}

Verdict RunRecovery::LeaveForLater(const std::string& edits) {
  if (record_.awayTold) return Verdict::Leave;
  FileError why = FileError::None;
  if (files_.Open(container_, OpenMode::Read, ShareMode::ReadWrite, why) ||
      why != FileError::Missing)
    return Verdict::Leave;
  // Told first and recorded after: a start that ends in between is followed by one that tells it
  // again; once it is recorded, no later start tells it.
  dialog_.ShowNotice(texts::RecoveryContainerAway(container_, edits));
  record_.awayTold = true;
  WriteRecoveryRecord(files_, recordPath_, record_);
  return Verdict::Leave;
}

bool RunRecovery::WrittenByRun(const std::string& path) {
  return record_.written && ReadContainerFingerprint(files_, path) == *record_.written &&
         IsCompleteContainer(files_, path);
}

void RunRecovery::DeleteWriteBackFiles() {
  files_.DeleteFile(newContainer_);
  // The replacement beside the container is this run's only when it holds what the run wrote.
  if (WrittenByRun(replacement_)) files_.DeleteFile(replacement_);
}

// The sweep of one folder that releases documents.
class Sweep {
 public:
  Sweep(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey)
      : platform_(platform), dialog_(dialog), passwordKey_(passwordKey) {}
  void SweepReleaseDirectory(const std::string& directory);

 private:
  // Judges and recovers the ended run `run`, holding its marker from the judgement through the
  // deletion of its files, so that a start at the same moment leaves them alone.
  void SweepRun(const std::string& directory, uint32_t run);
  Verdict JudgeRun(const std::string& directory, uint32_t run,
                   const std::vector<std::string>& runNames, std::vector<std::string>& notices);
  // Protects what an editor saved beside the document of run `run`, which `record` names, into
  // containers beside its container, adding what became of each to `notices`; false when one
  // stays for a later start.
  bool ProtectSavedBeside(const std::string& directory, uint32_t run, const RecoveryRecord& record,
                          const std::vector<std::string>& runNames,
                          std::vector<std::string>& notices);
  // Keeps the plain files of run `run` that no record accounts for under "SelkoRecovered" names,
  // adding where each went to `notices`; Done once none is left. Beside the module, where earlier
  // versions released documents without records, they simply go.
  Verdict KeepUnaccounted(const std::string& directory, uint32_t run, bool recordUnusable,
                          const std::vector<std::string>& runNames,
                          std::vector<std::string>& notices);

  Platform platform_;
  Dialog& dialog_;
  const TPasswordKey& passwordKey_;
};

void Sweep::SweepReleaseDirectory(const std::string& directory) {
  FileSystem& files = platform_.files;
  const std::string pattern = std::string(kReleasedDocumentName) + ".*";
  std::vector<uint32_t> runs;
  for (const std::string& name : files.FindFiles(directory, pattern)) {
    const auto run = RunOfReleasedName(name);
    if (!run) {
      // Released without a run of its own, so without a record.
      files.DeleteFile(directory + name);
    } else if (std::find(runs.begin(), runs.end(), *run) == runs.end()) {
      runs.push_back(*run);
    }
  }
  for (uint32_t run : runs) SweepRun(directory, run);
}

void Sweep::SweepRun(const std::string& directory, uint32_t run) {
  FileSystem& files = platform_.files;
  const std::unique_ptr<RunMarker> judging = platform_.processes.ClaimRunMarker(RunMarkerName(run));
  // A live run, or a start that judges it now; or the marker cannot be had: a later start
  // judges it.
  if (!judging) return;
  // Listed again under the marker: what another start did before is seen whole. The run's names
  // include those of files saved beside its document ("TmpZuvFile.4242 - Copy.png").
  std::vector<std::string> runNames;
  for (const std::string& name : files.FindFiles(directory, RunDocumentName(run) + "*"))
    if (RunOfReleasedName(name) == run) runNames.push_back(name);
  // An editor that outlived the run may still save while this start judges it: a file that is
  // written meanwhile holds edits that the judgement did not see, and nothing of the run goes.
  std::vector<std::optional<FileStamp>> listedAs;
  for (const std::string& name : runNames) listedAs.push_back(files.Stamp(directory + name));
  std::vector<std::string> notices;
  Verdict verdict = Verdict::Leave;
  try {
    verdict = JudgeRun(directory, run, runNames, notices);
  } catch (const std::exception&) {
    // A disk that fills up, a read that breaks off, a damaged container: this run's files stay
    // for a later start, and this start goes on.
    return;
  }
  const std::string record = RunRecordName(run);
  // The record stays as long as a file that it accounts for does: one that cannot be deleted
  // now (held by another process) is judged again at a later start.
  bool allGone = true;
  for (size_t i = 0; i < runNames.size() && verdict == Verdict::Done; ++i) {
    const std::optional<FileStamp> now = files.Stamp(directory + runNames[i]);
    const bool there = now || files.FileExists(directory + runNames[i]);
    if (there && now != listedAs[i] && !SameName(runNames[i], record))
      verdict = Verdict::Leave;
  }
  // The user is told before the files go: a start that ends in between leaves the run for the
  // next one, which tells it again, rather than a protected file that no one was told of.
  for (const std::string& notice : notices) dialog_.ShowNotice(notice);
  if (verdict == Verdict::Done) {
    // Only what the listing showed goes, the record last: until then a later start can still
    // judge the run. Owner files that a crashed editor left beside a file go with it.
    for (const std::string& name : runNames) {
      if (SameName(name, record)) continue;
      files.DeleteFile(directory + name);
      if (files.FileExists(directory + name)) allGone = false;
      for (const std::string& owner : OwnerFileNames(name)) files.DeleteFile(directory + owner);
    }
  }
  // The record, which names where the edits are kept, goes only once the user has been told.
  if (verdict == Verdict::Done && allGone && Contains(runNames, record))
    files.DeleteFile(directory + record);
}

Verdict Sweep::JudgeRun(const std::string& directory, uint32_t run,
                        const std::vector<std::string>& runNames,
                        std::vector<std::string>& notices) {
  // A run releases its document only once its record is written, and deletes the record only
  // once its files are gone: a plain file of a run without a record was saved by an editor after
  // the run had ended.
  if (!Contains(runNames, RunRecordName(run)))
    return KeepUnaccounted(directory, run, false, runNames, notices);
  // A record that this user's runs may not have written is neither acted on nor deleted, and
  // neither are the files beside it.
  const std::string recordPath = directory + RunRecordName(run);
  if (!IsTrustedRecordFile(platform_.files, PerUserReleaseDirectory(platform_.session), recordPath))
    return Verdict::Leave;
  RecordReading reading = ReadRecordFile(platform_.files, recordPath);
  if (reading.outcome == RecordReading::Outcome::Unreadable) return Verdict::Leave;
  // A whole file that is not a record of this module, or one that names a file that is no
  // document of this run, recovers nothing.
  if (reading.outcome == RecordReading::Outcome::NoRecord ||
      !IsRunDocumentName(reading.record.documentName, run))
    return KeepUnaccounted(directory, run, true, runNames, notices);
  if (!NamesOwnPlaces(platform_.files, directory, reading.record)) return Verdict::Leave;
  RunRecovery recovery(platform_, dialog_, passwordKey_, directory, run, reading.record, runNames);
  const Verdict verdict = recovery.Recover();
  if (recovery.Notice()) notices.push_back(*recovery.Notice());
  if (!ProtectSavedBeside(directory, run, reading.record, runNames, notices)) return Verdict::Leave;
  return verdict;
}

bool Sweep::ProtectSavedBeside(const std::string& directory, uint32_t run,
                               const RecoveryRecord& record,
                               const std::vector<std::string>& runNames,
                               std::vector<std::string>& notices) {
  FileSystem& files = platform_.files;
  // Only names of the listing that the judgement is made on: a file that it missed is not
  // deleted with the run either.
  std::vector<std::string> names;
  for (const std::string& name : runNames)
    if (IsSavedBesideName(name, run, record.documentName)) names.push_back(name);
  if (names.empty()) return true;
  // The new containers open with the password of the container, and store its name.
  const std::optional<ContainerHeader> header = ReadHeader(files, record.containerPath);
  if (!header) return false;
  const SavedBesideOrigin origin{record.containerPath, header->storedPasswordAsStored,
                                 header->name};
  bool allGone = true;
  for (const std::string& name : names) {
    const BesideProtection protection =
        selko::ProtectSavedBeside(files, passwordKey_, origin, directory, name, run);
    switch (protection.outcome) {
      case BesideProtection::Outcome::Protected:
        notices.push_back(texts::SavedBesideProtected(origin.containerPath, name, protection.path));
        break;
      case BesideProtection::Outcome::Kept:
        notices.push_back(texts::RecoveredKept(origin.containerPath, protection.path));
        break;
      case BesideProtection::Outcome::Left:
        allGone = false;
        break;
    }
  }
  return allGone;
}

Verdict Sweep::KeepUnaccounted(const std::string& directory, uint32_t run, bool recordUnusable,
                               const std::vector<std::string>& runNames,
                               std::vector<std::string>& notices) {
  FileSystem& files = platform_.files;
  if (!SameName(directory, PerUserReleaseDirectory(platform_.session))) return Verdict::Done;
  // A listing that missed the record is no sign that there is none: the record is asked for
  // itself before anything of the run is kept as unaccounted for.
  if (files.FileExists(directory + RunRecordName(run)) && !recordUnusable) return Verdict::Leave;
  for (const std::string& name : runNames) {
    if (!IsSavedBesideName(name, run, "")) continue;
    const std::optional<FileStamp> stamp = files.Stamp(directory + name);
    // An empty file holds nothing to keep; it goes with the run.
    if (!stamp || stamp->size == 0) continue;
    const std::optional<std::string> kept =
        KeepElsewhere(files, directory + name, Extension(name), directory);
    if (!kept) return Verdict::Leave;
    notices.push_back(texts::UnaccountedSaveKept(*kept));
  }
  return Verdict::Done;
}

}  // namespace

void SweepReleasedDocuments(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey) {
  Sweep sweep(platform, dialog, passwordKey);
  for (const std::string& directory : ReleaseDirectories(platform)) {
    try {
      sweep.SweepReleaseDirectory(directory);
    } catch (const std::exception&) {
      // The folder cannot be listed now: a later start sweeps it.
    }
  }
}

}  // namespace selko
