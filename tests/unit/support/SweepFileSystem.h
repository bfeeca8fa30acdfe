// An in-memory disk under Windows' rules, for the edit-safety sweep. Every process that runs the
// module sees the disk through a SweepFileSystem and a SweepSystem of its own; both count each
// operation in the process's one operation index and can make operation k fail in any way that
// operation can fail, or end the process right after operation k, as a kill or a power loss
// would.
//
// The rules that the flows rely on are Windows' own: names and wildcards ('*', '?', and ".*" that
// also matches a name without a dot) without regard to case; share modes enforced between all
// open streams of all processes, and no one sharing a file for deletion, so that a file open
// anywhere cannot be deleted, renamed or replaced; a rename that fails when the target exists; a
// replace that is MoveFileEx with MOVEFILE_REPLACE_EXISTING, which reaches the disk only with the
// next flush (the write-through flag holds only where the journal is written through); a new file
// that fails when the name is taken; a file identity that is the file's index, which moves keep; a
// copy that keeps the source's last-write time; and last-write times from a logical clock that
// every change moves on.
//
// The disk keeps for every file the bytes that the system has and the bytes that have reached the
// platters (at the file's last flush), and for the folders the names as they are and as they were
// at the last flush. A power loss brings back one of these: see PowerLoss. The volume has a size:
// a write that finds it full fails, and so does every one after it until files are deleted.
//
// A fault can also stand: the operation fails in the same way at every later try by the process
// that met it, and on a share (one that refuses deletions, a read-only container there) by every
// later process as well; or the disk is full from then on.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/FileOperation.h"

namespace selko::test {

// How an operation fails.
enum class FailureKind {
  AccessDenied,
  SharingViolation,
  Missing,      // the file is not there (for that operation only: nothing is deleted)
  DiskFull,     // a write, flush or copy finds no space
  ShortWrite,   // a write puts the first half of its bytes down, then fails
  DeviceError,  // a read, seek or size that the device refuses
  Refused,      // the system refuses a marker or a process start
  Lost,         // a write on a share that the system acknowledges and then loses: zeros arrive
};

const char* NameOf(FailureKind kind);

// The failures that an operation of `kind` can meet.
const std::vector<FailureKind>& FailuresOf(OpKind kind);

// What a process's end leaves on the disk.
enum class PowerLoss {
  None,       // the process is killed; the system keeps everything it was given
  Truncated,  // every file falls back to what its last flush put on the disk
  Torn,       // of what was written since the last flush, the first half arrived, the rest is zeros
  Unjournaled,    // as Truncated, and moves, creations and deletions since the last flush are
                  // undone as well
  DeletionsOnly,  // as Unjournaled, except that the deletions since the last flush did reach the
                  // disk: the system wrote the journal out of order
};

const char* NameOf(PowerLoss loss);

// What the sweep does to one process: fail one operation, or end the process after one. A
// standing failure makes the operation fail in the same way at every later try on the same file
// (see Disk::Stand); a standing DiskFull fills the disk.
struct FaultPlan {
  int64_t failAt = -1;
  FailureKind failure = FailureKind::AccessDenied;
  bool standing = false;
  int64_t endAfter = -1;
  PowerLoss loss = PowerLoss::None;
};

class Disk;

// One run of the module: its operation index, its plan, and whether it has ended.
class Process {
 public:
  // An onlooker (the test itself, reading the disk) meets no standing failure, and no share mode
  // keeps it from reading.
  Process(Disk& disk, uint32_t id, FaultPlan plan, bool onlooker = false)
      : disk_(disk), id_(id), plan_(plan), onlooker_(onlooker) {}

  uint32_t Id() const { return id_; }
  bool Onlooker() const { return onlooker_; }
  bool Ended() const { return ended_; }
  // What the process's end left; None while it runs.
  PowerLoss EndedWith() const { return endedWith_; }
  int64_t Operations() const { return static_cast<int64_t>(log_.size()); }
  // The kind of each operation so far, by index.
  const std::vector<OpKind>& Log() const { return log_; }
  // Runs when the process ends before its flows have returned.
  std::function<void()> onEnd;
  // Runs after each operation that went ahead, with its kind and file: another process may act
  // in between two operations of this one.
  std::function<void(OpKind, const std::string&)> afterOperation;

  // How one operation goes.
  struct Turn {
    enum { Go, Fail, Dead } is;
    FailureKind failure;
    int64_t index;
  };
  Turn Begin(OpKind kind, const std::string& path);
  // Ends the process when its plan says so after the operation `turn`.
  void Finish(const Turn& turn, OpKind kind, const std::string& path);
  // Ends the process now: its files are closed, its markers released, and the disk loses what
  // `loss` says.
  void End(PowerLoss loss);

 private:
  Disk& disk_;
  uint32_t id_;
  FaultPlan plan_;
  bool onlooker_;
  bool ended_ = false;
  PowerLoss endedWith_ = PowerLoss::None;
  std::vector<OpKind> log_;
};

// One counted operation of a process, on a file or none: begun when made,
// finished (and the process perhaps ended) when it goes out of scope.
class Step {
 public:
  Step(Process& process, OpKind kind) : Step(process, kind, NoFile()) {}
  // `path` outlives the step.
  Step(Process& process, OpKind kind, const std::string& path)
      : process_(process), kind_(kind), path_(path), turn_(process.Begin(kind, path)) {}
  ~Step() { process_.Finish(turn_, kind_, path_); }
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;
  bool Goes() const { return turn_.is == Process::Turn::Go; }
  bool Fails(FailureKind failure) const {
    return turn_.is == Process::Turn::Fail && turn_.failure == failure;
  }
  bool Dead() const { return turn_.is == Process::Turn::Dead; }

 private:
  static const std::string& NoFile() {
    static const std::string none;
    return none;
  }
  Process& process_;
  OpKind kind_;
  const std::string& path_;
  Process::Turn turn_;
};

// The disk and the system-wide state that processes share: files, folders, open handles, markers.
class Disk {
 public:
  struct Node {
    std::string bytes;
    // What has reached the disk: the bytes at the last flush.
    std::string durable;
    int64_t lastWrite = 0;
    // The file index that the volume gave the file when it was created; a move keeps it.
    int64_t index = 0;
  };
  struct Entry {
    std::string name;  // the full path as it was created
    std::shared_ptr<Node> node;
  };
  struct Handle {
    uint32_t process;
    std::shared_ptr<Node> node;
    bool writes;
    ShareMode share;
    bool closed = false;
  };

  Disk() = default;
  // A deep copy: the files and folders, with no open handles.
  Disk(const Disk& other);
  Disk& operator=(const Disk&) = delete;

  void AddDirectory(const std::string& path);
  bool DirectoryExists(const std::string& path) const;
  // Writes a file as it stands on the disk, flushed.
  void Put(const std::string& path, const std::string& bytes);
  // The file's bytes as the system has them; nullopt when there is none.
  std::optional<std::string> Get(const std::string& path) const;
  // Every file: full path as created -> bytes.
  std::map<std::string, std::string> Files() const;
  // The files, their flushed bytes, times and the markers held, as one text: two disks with the
  // same fingerprint behave alike from here on.
  std::string Fingerprint() const;

  // What other processes (editors, a sync client) do, each on the disk when it returns. Process
  // `by` saves `bytes` into `path` the way an editor does: in place (making the file when it is
  // gone), or through a temporary file that it moves over it; false when the open handles of
  // others, or the full disk, refuse it.
  bool SaveInPlace(const std::string& path, const std::string& bytes, uint32_t by = 0);
  bool SaveThroughTemporary(const std::string& path, const std::string& temporary,
                            const std::string& bytes);
  // Process `by` keeps `path` open for writing, letting others read it, until its handles close
  // (EndProcess); false when it cannot be opened so.
  bool Hold(const std::string& path, uint32_t by);
  // Renames or deletes a file that no one has open; false otherwise.
  bool MoveClosed(const std::string& from, const std::string& to);
  bool DeleteClosed(const std::string& path);

  // The volume's size, and what its files leave free of it.
  int64_t capacity = int64_t{1} << 30;
  int64_t FreeBytes() const;
  // True when `growth` more bytes fit.
  bool Fits(int64_t growth) const { return growth <= FreeBytes(); }

  // The failures that stand: the operation of `op` on the file `path` fails with `failure` at
  // every try by `process`, and by every process when it lies on a share. A share that refuses
  // a deletion (a delete, a replace, a rename) refuses every deletion in the folder.
  struct StandingFault {
    OpKind op;
    std::string path;
    FailureKind failure;
    uint32_t process;
    bool lasting;
    bool wholeFolder = false;
  };
  void Stand(OpKind op, const std::string& path, FailureKind failure, uint32_t process);
  std::optional<FailureKind> Standing(OpKind op, const std::string& path, uint32_t process) const;
  // The folders on a network share: their standing failures outlast the process that met them,
  // and a write there may be lost after the system acknowledged it (FailureKind::Lost).
  std::set<std::string> shares;
  bool OnShare(const std::string& path) const;

  // Time passes: the system has written out every file and the journal.
  void Settle();

  // The run markers: name -> holding process.
  std::map<std::string, uint32_t> markers;

  // What SweepFileSystem uses.
  Entry* Find(const std::string& path);
  std::shared_ptr<Handle> OpenHandle(uint32_t process, const std::shared_ptr<Node>& node,
                                     bool writes, ShareMode share);
  // True when `node` can be opened for `writes` sharing `share` beside its open handles.
  bool Shareable(const Node& node, bool writes, ShareMode share) const;
  bool IsOpen(const Node& node) const;
  std::shared_ptr<Node> Create(const std::string& path);
  void Remove(const std::string& path);
  void Move(const std::string& from, const std::string& to);
  // The moves, creations and deletions so far are on the disk.
  void Journal() {
    journaled_ = live_;
    deleted_.clear();
  }
  int64_t Tick() { return ++clock_; }
  std::vector<std::string> Names(const std::string& directory, const std::string& pattern) const;
  // A process ends: its handles close, its markers go, and the disk loses what `loss` says.
  void EndProcess(uint32_t process, PowerLoss loss);
  // Notes a deletion, which may reach the disk before the journal (PowerLoss::DeletionsOnly).
  void NoteDeletion(const std::string& path) { deleted_.insert(Key(path)); }

 private:
  static std::string Key(const std::string& path);
  std::map<std::string, Entry> live_;
  std::map<std::string, Entry> journaled_;
  // The files deleted since the last journal.
  std::set<std::string> deleted_;
  std::vector<StandingFault> standing_;
  std::set<std::string> directories_;
  std::vector<std::shared_ptr<Handle>> handles_;
  int64_t clock_ = 0;
};

// A process's view of the disk through the platform seam.
class SweepFileSystem final : public FileSystem {
 public:
  SweepFileSystem(Disk& disk, Process& process) : disk_(disk), process_(process) {}

  bool FileExists(const std::string& path) override;
  bool DeleteFile(const std::string& path) override;
  bool RenameFile(const std::string& from, const std::string& to) override;
  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) override;
  bool ReplaceFile(const std::string& from, const std::string& to) override;
  std::vector<std::string> FindFiles(const std::string& directory,
                                     const std::string& pattern) override;
  std::optional<FileStamp> Stamp(const std::string& path) override;
  std::optional<std::string> Identity(const std::string& path) override;
  using FileSystem::Open;
  std::unique_ptr<Stream> Open(const std::string& path, OpenMode mode, ShareMode share,
                               FileError& why) override;
  std::unique_ptr<Stream> HoldForReading(std::unique_ptr<Stream> written,
                                         const std::string& path) override;
  bool CopyZoneIdentifier(const std::string& from, const std::string& to) override;
  bool MarkZone(const std::string& path, UrlZone zone) override;
  std::optional<UrlZone> ZoneOfPath(const std::string& path) override;
  bool CreateDirectory(const std::string& path) override;
  std::optional<VolumeSpace> FreeSpace(const std::string& directory) override;
  bool OwnedByCurrentUser(const std::string& path) override;
  bool HasZoneIdentifier(const std::string& path) override;
  bool IsLocalAbsolutePath(const std::string& path) override;
  FileError ProbeReplace(const std::string& path, const std::string& probePath) override;
  bool CopyAccess(const std::string& from, const std::string& to) override;

 private:
  std::unique_ptr<Stream> OpenNow(const std::string& path, OpenMode mode, ShareMode share,
                                  FileError& why);
  Disk& disk_;
  Process& process_;
};

}  // namespace selko::test
