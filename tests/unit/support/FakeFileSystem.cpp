#include "support/FakeFileSystem.h"

#include <algorithm>
#include <limits>

#include "base/Error.h"
#include "base/PathRules.h"
#include "base/Texts.h"
#include "support/FileOperation.h"

namespace selko::test {
namespace {

// Wraps a real stream and is listed in `live_` for as long as it exists. The limits count bytes
// transferred, not positions, so reading the same bytes again after a Seek uses up the allowance
// again.
class FakeStream final : public Stream {
 public:
  using LiveStreams = std::multimap<std::string, ShareMode>;
  FakeStream(std::unique_ptr<Stream> real, std::shared_ptr<LiveStreams> live,
             const std::string& path, ShareMode share, int64_t readLimit, int64_t writeLimit,
             bool fullDisk, std::function<void()> onFlush)
      : real_(std::move(real)),
        onFlush_(std::move(onFlush)),
        live_(std::move(live)),
        entry_(live_->emplace(path, share)),
        readLeft_(readLimit),
        writeLeft_(writeLimit),
        fullDisk_(fullDisk) {}
  // Runs before the members are destroyed, so the entry goes first and the real stream closes
  // after it.
  ~FakeStream() override { live_->erase(entry_); }

  // The real stream, for a call that the real file system must make with it.
  std::unique_ptr<Stream> TakeReal() { return std::move(real_); }
  // A copy would share `entry_` and erase it a second time.
  FakeStream(const FakeStream&) = delete;
  FakeStream& operator=(const FakeStream&) = delete;

  size_t Read(void* buffer, size_t count) override {
    // The request is compared, not what the file still holds. With a limit of 10 and reads of 4,
    // two succeed, and the third puts 2 bytes in the buffer and then throws, so the caller never
    // learns their count.
    if (static_cast<int64_t>(count) > readLeft_) {
      size_t allowed = static_cast<size_t>(readLeft_);
      readLeft_ -= static_cast<int64_t>(real_->Read(buffer, allowed));
      throw Error(texts::kStreamReadError);
    }
    size_t got = real_->Read(buffer, count);
    readLeft_ -= static_cast<int64_t>(got);
    return got;
  }

  void Write(const void* buffer, size_t count) override {
    // A write that fits exactly passes. With a limit of 10, a write of 8 succeeds and a following
    // 5 stores 2 bytes and throws.
    if (static_cast<int64_t>(count) > writeLeft_) {
      // A full disk takes what fits and refuses the rest.
      real_->Write(buffer, static_cast<size_t>(writeLeft_));
      // From here on, any write of at least one byte is refused.
      writeLeft_ = 0;
      // The separate type lets a caller tell a full disk from another write error.
      if (fullDisk_) throw NoSpaceError(texts::kStreamWriteError);
      throw Error(texts::kStreamWriteError);
    }
    real_->Write(buffer, count);
    writeLeft_ -= static_cast<int64_t>(count);
  }

  int64_t Seek(int64_t offset, SeekOrigin origin) override { return real_->Seek(offset, origin); }
  int64_t Size() override { return real_->Size(); }
  void Flush() override {
    // Comes first because it may throw: a flush made to fail is recorded but never reaches the
    // real stream.
    onFlush_();
    real_->Flush();
  }

 private:
  // Null once TakeReal has run; after that the wrapper may only be destroyed.
  std::unique_ptr<Stream> real_;
  std::function<void()> onFlush_;
  // Shared with the file system, so that the destructor can still erase its entry if the file
  // system has gone first.
  std::shared_ptr<LiveStreams> live_;
  // Must be declared after `live_`, which its initialiser uses. An iterator removes exactly this
  // stream's entry even when another has the same path and share mode.
  LiveStreams::iterator entry_;
  int64_t readLeft_;
  int64_t writeLeft_;
  bool fullDisk_;
};

// A call as `calls` records it: the operation's name, then its paths.
std::string CallOf(OpKind kind, const std::string& paths) {
  return std::string(NameOf(kind)) + " " + paths;
}

// True when `operations` names `kind`.
bool Listed(const std::set<std::string>& operations, OpKind kind) {
  return operations.count(NameOf(kind)) != 0;
}

// A path without a limit gets the largest int64_t, which no stream uses up in practice.
int64_t LimitOf(const std::map<std::string, int64_t>& limits, const std::string& path) {
  auto found = limits.find(path);
  return found == limits.end() ? std::numeric_limits<int64_t>::max() : found->second;
}

}  // namespace

// Keeps only a reference, so the real file system must outlive this object.
FakeFileSystem::FakeFileSystem(FileSystem& real) : real_(real) {}

std::string FakeFileSystem::Real(const std::string& path) const {
  if (auto found = aliases.find(path); found != aliases.end()) return found->second;
  for (const auto& [folder, real] : folderAliases) {
    if (!path.starts_with(folder)) continue;
    std::string beneath = path.substr(folder.size());
    std::replace(beneath.begin(), beneath.end(), '\\', '/');
    return real + beneath;
  }
  return path;
}

bool FakeFileSystem::Aliased(const std::string& path) const {
  return Real(path) != path;
}

bool FakeFileSystem::Called(const std::string& operation, const std::string& path) const {
  // Matches the whole call or the prefix followed by a space, so "open a" does not match "open
  // ab". After "rename a b", asking for `a` is true and for `b` false.
  std::string prefix = operation + " " + path;
  for (const auto& call : calls)
    if (call == prefix || call.rfind(prefix + " ", 0) == 0) return true;
  return false;
}

bool FakeFileSystem::FileExists(const std::string& path) {
  calls.push_back(CallOf(OpKind::Exists, path));
  return real_.FileExists(Real(path));
}

bool FakeFileSystem::DeleteFile(const std::string& path) {
  // Recorded before the refusal, so a test sees failed attempts as well.
  calls.push_back(CallOf(OpKind::Delete, path));
  if (Undeletable(path) || Listed(failing, OpKind::Delete)) return false;
  return real_.DeleteFile(Real(path));
}

bool FakeFileSystem::RenameFile(const std::string& from, const std::string& to) {
  calls.push_back(CallOf(OpKind::Rename, from + " " + to));
  // A rename needs the right to delete at both names, so a holder that denies deletion of either
  // one stops it.
  if (Undeletable(from) || Undeletable(to) || Listed(failing, OpKind::Rename)) return false;
  if (!real_.RenameFile(Real(from), Real(to))) return false;
  // The moved file keeps its streams.
  if (auto mark = zoneMarks.find(from); mark != zoneMarks.end()) zoneMarks[to] = mark->second;
  return true;
}

bool FakeFileSystem::CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  calls.push_back(CallOf(OpKind::Copy, from + " " + to));
  // Copying deletes nothing, so only a holder that shares nothing blocks it, unlike rename and
  // replace.
  if (Held(from) || Held(to) || Listed(failing, OpKind::Copy)) return false;
  return real_.CopyFile(Real(from), Real(to), failIfExists);
}

bool FakeFileSystem::ReplaceFile(const std::string& from, const std::string& to) {
  calls.push_back(CallOf(OpKind::Replace, from + " " + to));
  if (Undeletable(from) || Undeletable(to) || Listed(failing, OpKind::Replace)) return false;
  // The marks are not touched: `to` keeps the one it had, if any.
  return real_.ReplaceFile(Real(from), Real(to));
}

std::vector<std::string> FakeFileSystem::FindFiles(const std::string& directory,
                                                   const std::string& pattern) {
  calls.push_back(CallOf(OpKind::Find, directory + pattern));
  if (Listed(failing, OpKind::Find)) return {};
  return real_.FindFiles(Real(directory), pattern);
}

std::optional<FileStamp> FakeFileSystem::Stamp(const std::string& path) {
  calls.push_back(CallOf(OpKind::Stamp, path));
  return real_.Stamp(Real(path));
}

std::optional<std::string> FakeFileSystem::Identity(const std::string& path) {
  calls.push_back(CallOf(OpKind::Identity, path));
  if (Listed(failing, OpKind::Identity)) return std::nullopt;
  return real_.Identity(Real(path));
}

std::unique_ptr<Stream> FakeFileSystem::Open(const std::string& path, OpenMode mode,
                                             ShareMode share, FileError& why) {
  // The lambda may capture by reference because OpenAs calls it before returning; a refusal by the
  // real system thus lands in the same `why`.
  return OpenAs(path, mode, share, mode == OpenMode::CreatePrivate, why,
                [&] { return real_.Open(Real(path), mode, share, why); });
}

std::unique_ptr<Stream> FakeFileSystem::OpenAs(
    const std::string& path, OpenMode mode, ShareMode share, bool privately, FileError& why,
    const std::function<std::unique_ptr<Stream>()>& open) {
  calls.push_back(CallOf(OpKind::Open, path));
  // Runs before the sets are consulted, so the hook can add a holder that already refuses this
  // open.
  if (onOpen) onOpen(path);
  std::unique_ptr<Stream> real;
  // A holder that reads and writes conflicts with every share mode but ReadWrite. A path that is
  // both held and denied reports the sharing violation.
  if (Held(path) || (sharedByOthers.count(path) && share != ShareMode::ReadWrite)) {
    why = FileError::SharingViolation;
  } else if (denied.count(path)) {
    why = FileError::AccessDenied;
  } else {
    real = open();
  }
  // Refused opens are recorded too, with `opened` false.
  opens.push_back({path, mode, share, real != nullptr, privately});
  if (!real) return nullptr;
  // Limits are read here, so each new stream starts with the full allowance, and later changes to
  // the maps do not reach open ones.
  return std::make_unique<FakeStream>(std::move(real), liveStreams_, path, share,
                                      LimitOf(readLimit, path), LimitOf(writeLimit, path),
                                      fullDisk.count(path) != 0, FlushOf(path));
}

std::function<void()> FakeFileSystem::FlushOf(const std::string& path) {
  // `failing` is consulted at each flush, so a test can turn failure on while the stream is open.
  // The captured `this` must still be alive then.
  return [this, path] {
    calls.push_back(CallOf(OpKind::Flush, path));
    if (Listed(failing, OpKind::Flush)) throw Error(texts::kStreamWriteError);
  };
}

bool FakeFileSystem::HeldOpen(const std::string& path, ShareMode share) const {
  auto [first, last] = liveStreams_->equal_range(path);
  // Compares the share mode exactly; a stream open with another mode does not count.
  for (auto it = first; it != last; ++it)
    if (it->second == share) return true;
  return false;
}

std::unique_ptr<Stream> FakeFileSystem::HoldForReading(std::unique_ptr<Stream> written,
                                                       const std::string& path) {
  calls.push_back(CallOf(OpKind::Hold, path));
  auto* fake = dynamic_cast<FakeStream*>(written.get());
  // A null stream or one not made here has no real stream to take. On refusal `written` is closed,
  // since this function owns it.
  if (!fake || Listed(failing, OpKind::Hold)) return nullptr;
  std::unique_ptr<Stream> held = real_.HoldForReading(fake->TakeReal(), Real(path));
  // Drops the emptied wrapper's entry before the new one is added, so the file never counts as two
  // open streams.
  written.reset();
  opens.push_back({path, OpenMode::Read, ShareMode::Read, held != nullptr});
  if (!held) return nullptr;
  return std::make_unique<FakeStream>(std::move(held), liveStreams_, path, ShareMode::Read,
                                      LimitOf(readLimit, path), LimitOf(writeLimit, path),
                                      fullDisk.count(path) != 0, FlushOf(path));
}

// The system copies no mark longer than this.
constexpr size_t kMaxZoneMark = 64 * 1024;

bool FakeFileSystem::CopyZoneIdentifier(const std::string& from, const std::string& to) {
  calls.push_back(CallOf(OpKind::Zone, from + " " + to));
  auto mark = zoneMarks.find(from);
  // A mark of 65536 bytes is still copied, one of 65537 is not. A refusal leaves any mark of `to`
  // unchanged.
  if (mark == zoneMarks.end() || mark->second.size() > kMaxZoneMark ||
      Listed(failing, OpKind::Zone))
    return false;
  zoneMarks[to] = mark->second;
  return true;
}

bool FakeFileSystem::MarkZone(const std::string& path, UrlZone zone) {
  calls.push_back("mark " + path);
  if (failing.count("mark")) return false;
  zoneMarks[path] = ZoneMarkText(zone);
  return true;
}

std::optional<UrlZone> FakeFileSystem::ZoneOfPath(const std::string& path) {
  auto zone = pathZones.find(path);
  // Not recorded in `calls`, and always gives a zone.
  return zone == pathZones.end() ? UrlZone::LocalMachine : zone->second;
}

bool FakeFileSystem::CreateDirectory(const std::string& path) {
  calls.push_back(CallOf(OpKind::Mkdir, path));
  return real_.CreateDirectory(Real(path));
}

std::optional<VolumeSpace> FakeFileSystem::FreeSpace(const std::string& directory) {
  calls.push_back(CallOf(OpKind::Space, directory));
  // Checked first, so it wins over an answer set in `freeSpace`.
  if (spaceUnknown.count(directory)) return std::nullopt;
  auto found = freeSpace.find(directory);
  return found == freeSpace.end() ? real_.FreeSpace(Real(directory)) : found->second;
}

bool FakeFileSystem::OwnedByCurrentUser(const std::string& path) {
  calls.push_back(CallOf(OpKind::Owner, path));
  if (ownedByOthers.count(path)) return false;
  return real_.OwnedByCurrentUser(Real(path));
}

bool FakeFileSystem::HasZoneIdentifier(const std::string& path) {
  calls.push_back(CallOf(OpKind::Marked, path));
  // An entry counts even when its text is empty; without one, the real file decides.
  return zoneMarks.count(path) != 0 || real_.HasZoneIdentifier(Real(path));
}

bool FakeFileSystem::IsLocalAbsolutePath(const std::string& path) {
  // A path that the module would see on Windows is judged by Windows' rule.
  return real_.IsLocalAbsolutePath(path) || (Aliased(path) && IsDriveAbsolutePath(path));
}

bool FakeFileSystem::CopyAccess(const std::string& from, const std::string& to) {
  calls.push_back(CallOf(OpKind::Rights, from + " " + to));
  // Refused before the real call, so the access of `to` stays as it was.
  if (Listed(failing, OpKind::Rights)) return false;
  return real_.CopyAccess(Real(from), Real(to));
}

}  // namespace selko::test

namespace selko::test {

// What holds or refuses the file answers as the system would; a folder that refuses new files is
// a probe path that the rights refuse.
FileError FakeFileSystem::ProbeReplace(const std::string& path, const std::string& probePath) {
  calls.push_back(CallOf(OpKind::Probe, path + " " + probePath));
  if (Listed(failing, OpKind::Probe)) return FileError::Other;
  if (Held(path) || heldWithoutDeleteSharing.count(path)) return FileError::SharingViolation;
  if (denied.count(path) || deleteRefused.count(path) || denied.count(probePath))
    return FileError::AccessDenied;
  return real_.ProbeReplace(Real(path), Real(probePath));
}

}  // namespace selko::test
