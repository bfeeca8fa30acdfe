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
// replace that is MoveFileEx with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH; a new file
// that fails when the name is taken; a file identity that is the file's index, which moves keep; a
// copy that keeps the source's last-write time; and last-write times from a logical clock that
// every change moves on.
//
// The disk keeps for every file the bytes that the system has and the bytes that have reached the
// platters (at the file's last flush), and for the folders the names as they are and as they were
// at the last flush or write-through move. A power loss brings back one of these: see PowerLoss.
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
};

const char* NameOf(FailureKind kind);

// The failures that an operation of `kind` can meet.
const std::vector<FailureKind>& FailuresOf(OpKind kind);

// What a process's end leaves on the disk.
enum class PowerLoss {
  None,       // the process is killed; the system keeps everything it was given
  Truncated,  // every file falls back to what its last flush put on the disk
  Torn,       // of what was written since the last flush, the first half arrived, the rest is zeros
  Unjournaled,  // as Truncated, and moves, creations and deletions since the last flush or
                // write-through move are undone as well
};

const char* NameOf(PowerLoss loss);

// What the sweep does to one process: fail one operation, or end the process after one.
struct FaultPlan {
  int64_t failAt = -1;
  FailureKind failure = FailureKind::AccessDenied;
  int64_t endAfter = -1;
  PowerLoss loss = PowerLoss::None;
};

class Disk;

// One run of the module: its operation index, its plan, and whether it has ended.
class Process {
 public:
  Process(Disk& disk, uint32_t id, FaultPlan plan) : disk_(disk), id_(id), plan_(plan) {}

  uint32_t Id() const { return id_; }
  bool Ended() const { return ended_; }
  int64_t Operations() const { return static_cast<int64_t>(log_.size()); }
  // The kind of each operation so far, by index.
  const std::vector<OpKind>& Log() const { return log_; }
  // Runs when the process ends before its flows have returned.
  std::function<void()> onEnd;

  // How one operation goes.
  struct Turn {
    enum { Go, Fail, Dead } is;
    FailureKind failure;
    int64_t index;
  };
  Turn Begin(OpKind kind);
  // Ends the process when its plan says so after the operation `turn`.
  void Finish(const Turn& turn);
  // Ends the process now: its files are closed, its markers released, and the disk loses what
  // `loss` says.
  void End(PowerLoss loss);

 private:
  Disk& disk_;
  uint32_t id_;
  FaultPlan plan_;
  bool ended_ = false;
  std::vector<OpKind> log_;
};

// One counted operation of a process: begun when made, finished (and the process perhaps ended)
// when it goes out of scope.
class Step {
 public:
  Step(Process& process, OpKind kind) : process_(process), turn_(process.Begin(kind)) {}
  ~Step() { process_.Finish(turn_); }
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;
  bool Goes() const { return turn_.is == Process::Turn::Go; }
  bool Fails(FailureKind failure) const {
    return turn_.is == Process::Turn::Fail && turn_.failure == failure;
  }
  bool Dead() const { return turn_.is == Process::Turn::Dead; }

 private:
  Process& process_;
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

  // Another process saves `bytes` into `path` the way an editor does, in place or through a
  // temporary file that it moves over the document; its save is on the disk when it returns.
  // False when the module's open handles refuse it.
  bool SaveInPlace(const std::string& path, const std::string& bytes);
  bool SaveThroughTemporary(const std::string& path, const std::string& temporary,
                            const std::string& bytes);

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
  void Journal() { journaled_ = live_; }
  int64_t Tick() { return ++clock_; }
  std::vector<std::string> Names(const std::string& directory, const std::string& pattern) const;
  // A process ends: its handles close, its markers go, and the disk loses what `loss` says.
  void EndProcess(uint32_t process, PowerLoss loss);

 private:
  static std::string Key(const std::string& path);
  std::map<std::string, Entry> live_;
  std::map<std::string, Entry> journaled_;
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
  // The sweep's disk has no size: the free space is never known, and releases go ahead.
  std::optional<VolumeSpace> FreeSpace(const std::string&) override { return std::nullopt; }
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
