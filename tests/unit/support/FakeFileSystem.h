// A file system that passes every call to a real one (the native file system on a temporary
// folder) and records it, and that can make calls fail the way the system does: a file held
// open by another process, a disk that fills up, a read that breaks off. What Windows refuses
// to the module itself (deleting, renaming or replacing a file that it holds open, writing or
// replacing a read-only file, case in wildcards) the file system beneath refuses: the Win32 one
// by nature, the native one by its own rules.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace selko::test {

class FakeFileSystem final : public FileSystem {
 public:
  struct OpenCall {
    std::string path;
    OpenMode mode;
    ShareMode share;
    bool opened;
    // Made with OpenMode::CreatePrivate.
    bool privately = false;
  };

  explicit FakeFileSystem(FileSystem& real);

  // Every call, as "<operation> <path>[ <path>]": "exists", "delete", "rename", "copy",
  // "replace", "find", "stamp", "identity", "open", "hold", "zone", "mkdir", "owner",
  // "marked", "rights", "space", "probe", and "flush" for a stream's flush.
  std::vector<std::string> calls;
  std::vector<OpenCall> opens;

  // Paths that another process holds open without sharing: opening, deleting, renaming,
  // copying and replacing them fail, as a sharing violation makes them fail.
  std::set<std::string> heldByOthers;
  // Paths that another process holds open sharing them for reading and writing but not for
  // deletion: they open, but deleting, renaming and replacing them fail.
  std::set<std::string> heldWithoutDeleteSharing;
  // Paths that another process holds open while letting others read and write them, as a word
  // processor holds the document it edits: only an open that shares with no one fails.
  std::set<std::string> sharedByOthers;
  // Paths that the system refuses to open for their rights (access denied).
  std::set<std::string> denied;
  // Paths whose rights let them be opened and written but not deleted (a share that refuses
  // deletes): deleting, renaming and replacing them fail, and so does a probe of their replace.
  std::set<std::string> deleteRefused;
  // Paths whose streams refuse writes once this many bytes have been written through them.
  std::map<std::string, int64_t> writeLimit;
  // Paths whose write limit is a full disk's: the refusal says that the volume has no room left
  // (NoSpaceError).
  std::set<std::string> fullDisk;
  // Paths whose streams raise a read error once this many bytes have been read through them.
  std::map<std::string, int64_t> readLimit;
  // Operations ("delete", "rename", "copy", "replace", "identity", "hold", "zone", "mark", "flush",
  // "find", "rights", "probe") that fail whatever their paths; a failing flush raises a write
  // error, a failing find lists nothing, as for a folder that cannot be listed, and a failing
  // probe finds neither rights nor holder (FileError::Other).
  std::set<std::string> failing;
  // Paths that the module would see on Windows (C:\a\x.doc) and the real files that stand
  // for them. Calls are recorded under the alias.
  std::map<std::string, std::string> aliases;
  // Folders that the module would see on Windows, with their trailing separator (a share
  // "\\\\server\\share\\", a mapped drive "Z:\\"), and the real folders that stand for them: a
  // path beneath one names the file beneath the real one, its backslashes made slashes. A real
  // folder that does not exist stands for a share or drive that is away.
  std::map<std::string, std::string> folderAliases;

  // Marks of the web ("Zone.Identifier" streams) by path; CopyZoneIdentifier copies them here,
  // unless they are longer than a mark can be, and MarkZone writes them here.
  std::map<std::string, std::string> zoneMarks;
  // The zones that the URL zone mapping gives paths; any other path is of this computer.
  std::map<std::string, UrlZone> pathZones;
  // What FreeSpace answers for a directory; a directory absent here is asked of the real one.
  std::map<std::string, VolumeSpace> freeSpace;
  // Directories for which FreeSpace answers that the system does not say.
  std::set<std::string> spaceUnknown;
  // Paths of files that another account owns; every other file is asked of the real one.
  std::set<std::string> ownedByOthers;

  // Called with the path at the start of every open, before it is tried.
  std::function<void(const std::string&)> onOpen;

  // Streams opened through this file system that are still open.
  int OpenStreams() const { return static_cast<int>(liveStreams_->size()); }
  // True while a stream opened through this file system holds `path` with `share`.
  bool HeldOpen(const std::string& path, ShareMode share) const;
  // True when some call named `operation` with `path` as its first path was made.
  bool Called(const std::string& operation, const std::string& path) const;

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
  bool CopyAccess(const std::string& from, const std::string& to) override;
  FileError ProbeReplace(const std::string& path, const std::string& probePath) override;

 private:
  bool Held(const std::string& path) const { return heldByOthers.count(path) != 0; }
  bool Undeletable(const std::string& path) const {
    return Held(path) || heldWithoutDeleteSharing.count(path) != 0 ||
           deleteRefused.count(path) != 0;
  }
  // What a stream of `path` does when flushed: records the call, and fails when told to.
  std::function<void()> FlushOf(const std::string& path);
  std::string Real(const std::string& path) const;
  // True when `path` is one that the module would see on Windows (an alias or beneath one).
  bool Aliased(const std::string& path) const;
  // Opens `path` through `open`, the real file system's call, unless a holder or the rights of
  // another process refuse it, and records the open.
  std::unique_ptr<Stream> OpenAs(const std::string& path, OpenMode mode, ShareMode share,
                                 bool privately, FileError& why,
                                 const std::function<std::unique_ptr<Stream>()>& open);

  FileSystem& real_;
  // The path and share mode of every stream that is still open.
  using LiveStreams = std::multimap<std::string, ShareMode>;
  std::shared_ptr<LiveStreams> liveStreams_ = std::make_shared<LiveStreams>();
};

}  // namespace selko::test
