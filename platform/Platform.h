// The seam between the flows and the operating system. Operations are stated at the level of
// what a flow wants ("open this file, sharing it with no one"); platform/win32 implements them
// with the real calls and platform/posix with their nearest native equivalents, so that every
// flow runs in native unit tests on real temporary folders. Tests that must see a call, or make
// one fail, wrap these interfaces in a recording fake.
//
// Text is UTF-8 (platform/TextEncoding.h): every path, name and command line that the system
// gives or takes, whatever the system's ANSI code page is. The implementations convert it to and
// from the system's own encoding; what the formats fix in code page 936 never passes here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selko {

// How other openers may share a file while this stream holds it. POSIX cannot enforce a mode;
// the fake records it and can simulate a sharing violation.
enum class ShareMode {
  None,       // exclusive: another open of the file fails meanwhile
  Read,       // others may read, but not write, delete or rename the file
  ReadWrite,  // others may read and write (the running executable's own image)
};

enum class OpenMode {
  Read,           // an existing file, read only
  WriteExisting,  // an existing file, read and write, its bytes kept (appending to a header)
  Create,         // create or replace: read and write, starting empty
  // A new file, read and write, that only the current user may open (on Windows an explicit
  // access list with the one entry of the user, inheriting nothing, and the user as its owner).
  // Fails when the name is taken, also by a link, which is never followed: a file that someone
  // else planted under the name makes the step fail.
  CreatePrivate,
};

enum class SeekOrigin { Begin, End };

// Why the system refused to open a file.
enum class FileError {
  None,
  Missing,           // no file under the name, or a folder, drive or share of the path is
                     // missing or cannot be reached now
  AccessDenied,      // the file's rights or attributes refuse the access, or it is a folder,
                     // or its medium or share refuses writing
  SharingViolation,  // another process holds the file open in a way that excludes this open
  Other,
};

// A file's size and last-write time as the system keeps them. Two stamps are compared only
// with each other: the time is in the system's own units.
struct FileStamp {
  int64_t size = 0;
  int64_t lastWriteTime = 0;
  bool operator==(const FileStamp&) const = default;
};

// The space of a volume, as one user may use it.
struct VolumeSpace {
  int64_t free = 0;  // bytes this user may still write
  int64_t size = 0;  // bytes of the whole volume that this user may fill
};

// The zones of the system's URL zone mapping that the module tells apart; the mapping may give
// other numbers as well (zones of an administrator's own).
enum class UrlZone : uint32_t {
  LocalMachine = 0,
  Intranet = 1,
  Trusted = 2,
  Internet = 3,
  Restricted = 4
};

// The text of a mark of the web ("Zone.Identifier" stream) that says only the zone.
inline std::string ZoneMarkText(UrlZone zone) {
  return "[ZoneTransfer]\r\nZoneId=" + std::to_string(static_cast<uint32_t>(zone)) + "\r\n";
}

// A file opened as a byte stream with a position. Read and Write move the position.
class Stream {
 public:
  virtual ~Stream() = default;
  // Reads up to `count` bytes; returns how many were read, 0 at the end. Raises Error with
  // kStreamReadError when the system reports a failure.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes all `count` bytes or raises Error with kStreamWriteError (NoSpaceError when the
  // volume is full).
  virtual void Write(const void* buffer, size_t count) = 0;
  // Moves the position; returns the new position, or -1 when the system refuses.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
  virtual int64_t Size() = 0;
  // Puts everything written so far on the disk, so that it survives the system's end; raises
  // Error with kStreamWriteError when the system reports a failure.
  virtual void Flush() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // True when a file, not a directory, exists under the name.
  virtual bool FileExists(const std::string& path) = 0;
  // Deletes a file; false when it could not (missing, read-only, held open, a directory).
  virtual bool DeleteFile(const std::string& path) = 0;
  // Moves a file within its volume; fails when `to` exists.
  virtual bool RenameFile(const std::string& from, const std::string& to) = 0;
  virtual bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) = 0;
  // Puts `from` in place of `to` in one step, so that `to` is never seen half written.
  virtual bool ReplaceFile(const std::string& from, const std::string& to) = 0;
  // Names (without directory) of the entries of `directory` (with its trailing separator)
  // that match the wildcard `pattern` under the system's rules, entries of every attribute.
  virtual std::vector<std::string> FindFiles(const std::string& directory,
                                             const std::string& pattern) = 0;
  // The size and last-write time of a file; nullopt when there is no file under the name.
  virtual std::optional<FileStamp> Stamp(const std::string& path) = 0;
  // What names the file itself, whatever path leads to it (another spelling, a drive letter or
  // a share of the same folder): the same text for every path of one file on one system, and
  // another one for every other file. nullopt when it cannot be read.
  virtual std::optional<std::string> Identity(const std::string& path) = 0;
  // Opens a file as a stream; nullptr when the system refuses, and `why` then says why.
  virtual std::unique_ptr<Stream> Open(const std::string& path, OpenMode mode, ShareMode share,
                                       FileError& why) = 0;
  std::unique_ptr<Stream> Open(const std::string& path, OpenMode mode, ShareMode share) {
    FileError ignored = FileError::None;
    return Open(path, mode, share, ignored);
  }
  // Trades `written`, the stream that created `path` sharing it with readers only, for a stream
  // that reads it and still lets others only read it. No one else can delete or rename the file
  // at any moment of the trade. A file made with OpenMode::CreatePrivate is sealed first: its
  // rights then let the current user read, run and delete it, but no one write it, so that no one
  // can write it either in the moment of the trade in which it must share writing. The seal lasts
  // as long as the stream returned. nullptr, with `written` closed, when the file could not be
  // sealed or opened again, or is no longer the file that `written` made.
  virtual std::unique_ptr<Stream> HoldForReading(std::unique_ptr<Stream> written,
                                                 const std::string& path) = 0;
  // Gives `to` the mark of the web that `from` carries (its "Zone.Identifier" stream). True only
  // when the whole mark was copied: false when `from` has no mark, the file system keeps no
  // streams, the mark is longer than a mark can be, or the copy failed.
  virtual bool CopyZoneIdentifier(const std::string& from, const std::string& to) = 0;
  // Gives `path` a mark of the web of `zone` (ZoneMarkText). False when the file system keeps no
  // streams or the mark could not be written.
  virtual bool MarkZone(const std::string& path, UrlZone zone) = 0;
  // The zone that the system's URL zone mapping gives `path` (a share in the internet zone, for
  // one); nullopt when the system does not say.
  virtual std::optional<UrlZone> ZoneOfPath(const std::string& path) = 0;
  // Creates a directory that only the current user may open, and whose files only that user
  // may open unless they are given rights of their own; true when it exists afterwards. An
  // existing directory of the user's own is given those rights as well; one of another owner is
  // left as it is.
  virtual bool CreateDirectory(const std::string& path) = 0;
  // True when the current user owns the file (on Windows: its owner is the user's account).
  // False when it does not, or the owner cannot be read.
  virtual bool OwnedByCurrentUser(const std::string& path) = 0;
  // True when the file carries a mark of the web (a "Zone.Identifier" stream), or when the
  // system cannot say that it carries none.
  virtual bool HasZoneIdentifier(const std::string& path) = 0;
  // True when `path` names a file on a drive of this computer from its root: on Windows a drive
  // letter, a colon and a separator, and no other colon; neither a share ("\\server\share"),
  // nor a device path ("\\?\", "\\.\"), nor a path relative to a folder or a drive.
  virtual bool IsLocalAbsolutePath(const std::string& path) = 0;
  // Gives `to` the access rights of `from` (on Windows its access list, inherited entries and
  // protection included), so that a file that takes `from`'s place grants what `from` granted.
  // False when they could not be read or given.
  virtual bool CopyAccess(const std::string& from, const std::string& to) = 0;
  // The space on the volume of `directory` as this user sees it (quotas counted); nullopt when
  // the system does not say.
  virtual std::optional<VolumeSpace> FreeSpace(const std::string& directory) = 0;
  // Whether the file at `path` could be replaced now by a file made beside it, found without
  // changing anything: the file is opened for writing and deletion, sharing it with every other
  // opener, and a new file is made beside it, which the system removes again however the module
  // ends (`probePath`, a name that no file has, where the system needs a name). None when both
  // worked; AccessDenied when the rights or attributes of the file or of its folder refuse (a
  // read-only file, a share that refuses deletes or new files); SharingViolation when another
  // process holds the file so that it cannot be replaced now; Missing or Other as for Open.
  virtual FileError ProbeReplace(const std::string& path, const std::string& probePath) = 0;
};

}  // namespace selko

namespace selko {

// A file's version resource, loaded once; the query names follow the system's version API
// ("\VarFileInfo\Translation", "\StringFileInfo\080403A8\ProductName").
class VersionInfo {
 public:
  virtual ~VersionInfo() = default;
  // The bytes of the queried value, a string table's entry as UTF-8 text; nullopt when it is
  // missing.
  virtual std::optional<std::string> Query(const std::string& subBlock) = 0;
};

// The predefined root keys, with the values that the system gives their handles.
enum class RootKey : uint32_t { ClassesRoot = 0x80000000u, LocalMachine = 0x80000002u };

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens or creates `root`\`keyPath` with full access, in the 32-bit view that the shipped
  // module sees, and writes a REG_SZ value (an empty name addresses the default value). False
  // when the key cannot be opened or created; raises Error when the value write itself fails.
  virtual bool WriteString(RootKey root, const std::string& keyPath, const std::string& valueName,
                           const std::string& data) = 0;
  // The default value of HKEY_CLASSES_ROOT\`keyPath`, opened read-only: nullopt when the key does
  // not open, empty when it has no default value. Raises Error when the value is not text.
  virtual std::optional<std::string> ReadClassesRootDefault(const std::string& keyPath) = 0;
};

// A mark that lives exactly as long as the process that claimed it (a named mutex on
// Windows): the system releases it when the process ends, however it ends.
class RunMarker {
 public:
  virtual ~RunMarker() = default;
};

// A process that the module started and did not wait for; the system's handle of it is let go
// with this object.
class StartedProcess {
 public:
  virtual ~StartedProcess() = default;
  // Waits until the process has ended or `milliseconds` have passed, handling the thread's
  // window messages meanwhile as Session::Pause does, and ending early as it does; true when the
  // process has ended.
  virtual bool EndsWithin(int milliseconds) = 0;
};

// What became of a request to start a process.
struct ProcessStart {
  bool started = false;
  // The program as it was started or looked for.
  std::string program;
  // Why the system did not start it, in the system's own words; empty when it started.
  std::string reason;
  // The program asks for rights that only an elevated start gives it (a setup program whose
  // manifest requires an administrator): StartElevated may start it.
  bool elevationRequired = false;
  // The started process, when the start did not wait for it and the system gave one: a start
  // through the shell may hand the work to a process that runs already (DDE, a handler of the
  // system's own) and give none.
  std::unique_ptr<StartedProcess> process = nullptr;
};

// This process and the processes that it starts.
class Processes {
 public:
  virtual ~Processes() = default;
  // This process's identifier.
  virtual uint32_t ProcessId() = 0;
  // Full path of the running executable.
  virtual std::string ExecutablePath() = 0;
  // The whole command line as the system gives it, program name included.
  virtual std::string CommandLine() = 0;
  // False when the running executable's path or the command line holds a name that the module's
  // UTF-8 cannot carry (an unpaired UTF-16 surrogate, which NTFS allows): ExecutablePath and
  // CommandLine then give another name in its place.
  virtual bool OwnNamesAreText() = 0;
  // The bytes of the running executable's RCDATA resource `name`; nullopt when it has none.
  virtual std::optional<std::string> ReadOwnResource(const std::string& name) = 0;
  // Claims the marker `name` for this process; nullptr when the system refuses or a live process
  // holds it already. Markers are the current user's own: an object of that name that another
  // user made first is not a marker that this user holds, nor one that this call claims (nullptr
  // too), and no other user can open the marker that this call claims.
  virtual std::unique_ptr<RunMarker> ClaimRunMarker(const std::string& name) = 0;
  // Starts `commandLine` as a new process in a console of its own, with the module's
  // environment and current directory and no inherited handles; waits for it to end when
  // `wait` is set, handling the thread's window messages meanwhile as Session::Pause does.
  // Without `wait` the process comes back in ProcessStart::process. `program` is the exact path
  // of the program to run; when it is empty the system takes the program from the command line.
  // `started` is false, with the system's reason, when the system did not start it.
  virtual ProcessStart StartProcess(const std::string& program, const std::string& commandLine,
                                    bool wait) = 0;
  // The same, with `currentDirectory` as the new process's current directory in place of the
  // module's own.
  virtual ProcessStart StartProcessIn(const std::string& program, const std::string& commandLine,
                                      const std::string& currentDirectory, bool wait) = 0;
  // Starts `program` (its full path) with the arguments `parameters` through the shell with the
  // rights of an administrator, which the user is asked to confirm, in `currentDirectory` (the
  // module's own when empty); waits for it to end when `wait` is set, and otherwise gives the
  // process back when the shell gives one. `started` is false, with the system's reason, when it
  // did not start, also when the user declined.
  virtual ProcessStart StartElevated(const std::string& program, const std::string& parameters,
                                     const std::string& currentDirectory, bool wait) = 0;
  // The full path of the program `name` (no folder in it; ".exe" added when it has no
  // extension) found in the system's folders or a folder of PATH given by its full path, never
  // in the module's folder or the current one. nullopt when none has it.
  virtual std::optional<std::string> FindSystemProgram(const std::string& name) = 0;
};

// What the shell knows about files: the types, their associations and their properties.
class Shell {
 public:
  virtual ~Shell() = default;
  // The command of the "open" verb of files of `extension` (".doc") as the shell finds it: the
  // user's own choice of application, a choice made by policy, then the registered class.
  // nullopt when the shell knows no command for the type.
  virtual std::optional<std::string> AssociatedOpenCommand(const std::string& extension) = 0;
  // `text` with every environment variable between percent signs ("%ProgramFiles%") replaced by
  // its value, as the system expands a registry value of type REG_EXPAND_SZ; a name that is not
  // set stays as it is, its percent signs included.
  virtual std::string ExpandEnvironment(const std::string& text) = 0;
  virtual std::string WindowsDirectory() = 0;
  // True when the system rates files of `extension` (".js") as a risk to open.
  virtual bool IsDangerousType(const std::string& extension) = 0;
  // nullptr when the file has no version resource.
  virtual std::unique_ptr<VersionInfo> LoadVersionInfo(const std::string& file) = 0;
};

// A visible top-level window: `id` tells it from every other window that exists at the same
// time (the system may give it to another window once this one is gone).
struct VisibleWindow {
  uint64_t id = 0;
  std::string title;
};

// The user, the session and its windows, and the time that passes in it.
class Session {
 public:
  virtual ~Session() = default;
  // The major version of the running system; 0 when the system does not say.
  virtual int WindowsMajorVersion() = 0;
  // The user's own non-roaming application data folder, without a trailing separator; empty
  // when the system does not say.
  virtual std::string LocalAppDataDirectory() = 0;
  // The visible top-level windows on the user's desktop with their titles: editors show the name
  // of the document they have open there.
  virtual std::vector<VisibleWindow> VisibleWindows() = 0;
  // A steady clock in milliseconds, for measuring how long something took.
  virtual uint64_t Milliseconds() = 0;
  // Lets `milliseconds` pass. This and the wait of Processes::StartProcess handle the thread's
  // window messages meanwhile, so that the module's windows keep answering, and end early when
  // the application is told to end (the module does so only when the session ends).
  virtual void Pause(int milliseconds) = 0;
};

// Everything the flows reach outside the process, handed to them when they are made.
struct Platform {
  FileSystem& files;
  Registry& registry;
  Processes& processes;
  Shell& shell;
  Session& session;
};

}  // namespace selko
