#include "support/SweepFileSystem.h"

#include <algorithm>

#include "base/AsciiText.h"
#include "base/Error.h"
#include "base/PathRules.h"
#include "base/Texts.h"

namespace selko::test {
namespace {

// An empty list means that the operation has no way to fail.
struct FailureRow {
  OpKind op;
  std::vector<FailureKind> failures;
};

// How each operation can fail.
const std::vector<FailureRow>& FailureTable() {
  using F = FailureKind;
  static const std::vector<FailureRow> table = {
      {OpKind::Open, {F::AccessDenied, F::SharingViolation, F::Missing}},
      {OpKind::Read, {F::DeviceError}},
      {OpKind::Write, {F::DiskFull, F::ShortWrite, F::Lost}},
      {OpKind::Flush, {F::DiskFull}},
      {OpKind::Seek, {F::DeviceError}},
      {OpKind::Size, {F::DeviceError}},
      {OpKind::Exists, {F::Missing}},
      {OpKind::Delete, {F::AccessDenied, F::SharingViolation}},
      {OpKind::Rename, {F::AccessDenied, F::SharingViolation, F::Missing}},
      {OpKind::Copy, {F::AccessDenied, F::SharingViolation, F::Missing, F::DiskFull}},
      {OpKind::Replace, {F::AccessDenied, F::SharingViolation, F::Missing}},
      {OpKind::Find, {F::Missing}},
      {OpKind::Stamp, {F::Missing}},
      {OpKind::Identity, {F::AccessDenied, F::Missing}},
      {OpKind::Hold, {F::SharingViolation}},
      {OpKind::Zone, {F::AccessDenied}},
      {OpKind::Mkdir, {F::AccessDenied}},
      {OpKind::Owner, {F::AccessDenied}},
      {OpKind::Marked, {F::AccessDenied}},
      {OpKind::Rights, {F::AccessDenied, F::Missing}},
      {OpKind::Space, {F::DeviceError}},
      {OpKind::Probe, {F::AccessDenied, F::SharingViolation}},
      {OpKind::ClaimMarker, {F::Refused}},
      // A pause that the system cuts short: it returns at once.
      {OpKind::Pause, {F::Refused}},
      {OpKind::StartProcess, {F::Refused}},
  };
  return table;
}

const FailureRow& RowOf(OpKind kind) {
  // The result of the search is dereferenced unchecked, so a new operation kind needs a row in the
  // table, even an empty one.
  const auto& table = FailureTable();
  return *std::find_if(table.begin(), table.end(), [&](const auto& row) { return row.op == kind; });
}

// Wildcards as the system matches them: '*' and '?', without regard to case; a pattern that ends
// in ".*" also matches a name without a dot.
bool Matches(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    // Tries each length the star can cover, from nothing to the whole name. For "*.txt" and
    // "a.txt", skip 0 fails on 'a' against '.', and skip 1 matches the rest.
    for (size_t skip = 0; skip <= name.size(); ++skip)
      if (Matches(pattern.substr(1), name.substr(skip))) return true;
    return false;
  }
  // Must come before the test for an empty name. With "a.*" and "a", the 'a' is used up on both
  // sides and ".*" meets an empty rest, which counts as a match.
  if (pattern == ".*" && name.empty()) return true;
  if (name.empty() || (pattern[0] != '?' && pattern[0] != name[0])) return false;
  return Matches(pattern.substr(1), name.substr(1));
}

// The separator is left off: "C:\docs\a.txt" gives "C:\docs", and "C:\a.txt" gives "C:".
// Directories must be registered in that form for the parent checks to find them.
std::string ParentOf(const std::string& path) {
  const size_t separator = path.rfind('\\');
  return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

class SweepStream final : public Stream {
 public:
  SweepStream(Process& process, std::shared_ptr<Disk::Handle> handle, Disk& disk, std::string path)
      : process_(process), handle_(std::move(handle)), disk_(disk), path_(std::move(path)) {}
  ~SweepStream() override { handle_->closed = true; }

  size_t Read(void* buffer, size_t count) override {
    Step step(process_, OpKind::Read, path_);
    if (!step.Goes()) throw Error(texts::kStreamReadError);
    const std::string& bytes = handle_->node->bytes;
    const size_t got = position_ >= bytes.size() ? 0 : std::min(count, bytes.size() - position_);
    std::copy_n(bytes.data() + position_, got, static_cast<char*>(buffer));
    position_ += got;
    return got;
  }
  void Write(const void* buffer, size_t count) override {
    Step step(process_, OpKind::Write, path_);
    if (step.Dead() || !handle_->writes) throw Error(texts::kStreamWriteError);
    if (step.Fails(FailureKind::DiskFull)) throw NoSpaceError(texts::kStreamWriteError);
    const bool shortWrite = step.Fails(FailureKind::ShortWrite);
    // A lost write puts zeros down; off a share, the system keeps what it has acknowledged.
    const bool lost = step.Fails(FailureKind::Lost) && disk_.OnShare(path_);
    const size_t put = shortWrite ? count / 2 : count;
    const std::string& bytes = handle_->node->bytes;
    const int64_t growth =
        static_cast<int64_t>(position_ + put) - static_cast<int64_t>(bytes.size());
    if (!disk_.Fits(growth)) throw NoSpaceError(texts::kStreamWriteError);
    Put(lost ? std::string(put, '\0').data() : static_cast<const char*>(buffer), put);
    if (shortWrite) throw Error(texts::kStreamWriteError);
  }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    Step step(process_, OpKind::Seek, path_);
    if (!step.Goes()) return -1;
    const int64_t base =
        origin == SeekOrigin::Begin ? 0 : static_cast<int64_t>(handle_->node->bytes.size());
    if (base + offset < 0) return -1;
    position_ = static_cast<size_t>(base + offset);
    return base + offset;
  }
  int64_t Size() override {
    Step step(process_, OpKind::Size, path_);
    if (!step.Goes()) return -1;
    return static_cast<int64_t>(handle_->node->bytes.size());
  }
  void Flush() override {
    Step step(process_, OpKind::Flush, path_);
    if (!step.Goes()) throw Error(texts::kStreamWriteError);
    handle_->node->durable = handle_->node->bytes;
    // The file's flush writes the journal up to here as well.
    disk_.Journal();
  }

 private:
  void Put(const char* data, size_t count) {
    std::string& bytes = handle_->node->bytes;
    // Fills a gap left by a seek with zeros: writing 2 bytes at position 10 of a 4-byte file makes
    // it 12 bytes long, with bytes 4 to 9 zero.
    if (bytes.size() < position_ + count) bytes.resize(position_ + count, '\0');
    std::copy_n(data, count, bytes.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ += count;
    handle_->node->lastWrite = disk_.Tick();
  }

  Process& process_;
  std::shared_ptr<Disk::Handle> handle_;
  Disk& disk_;
  std::string path_;
  size_t position_ = 0;
};

}  // namespace

// Gives a sweep the failures worth planning for an operation; the reference stays valid because
// the table is static.
const std::vector<FailureKind>& FailuresOf(OpKind kind) {
  return RowOf(kind).failures;
}

const char* NameOf(FailureKind kind) {
  static const char* const names[] = {"access-denied", "sharing-violation", "missing", "disk-full",
                                      "short-write",   "device-error",      "refused", "lost"};
  return names[static_cast<size_t>(kind)];
}

const char* NameOf(PowerLoss loss) {
  static const char* const names[] = {"killed", "power-lost:truncated", "power-lost:torn",
                                      "power-lost:unjournaled", "power-lost:deletions-only"};
  return names[static_cast<size_t>(loss)];
}

Process::Turn Process::Begin(OpKind kind, const std::string& path) {
  if (ended_) return {Turn::Dead, FailureKind::AccessDenied, -1};
  const auto index = static_cast<int64_t>(log_.size());
  log_.push_back(kind);
  if (index == plan_.failAt) {
    if (plan_.standing) disk_.Stand(kind, path, plan_.failure, id_);
    return {Turn::Fail, plan_.failure, index};
  }
  if (const std::optional<FailureKind> standing = disk_.Standing(kind, path, id_);
      standing && !onlooker_)
    return {Turn::Fail, *standing, index};
  return {Turn::Go, FailureKind::AccessDenied, index};
}

void Process::Finish(const Turn& turn, OpKind kind, const std::string& path) {
  if (turn.is == Turn::Go && afterOperation) afterOperation(kind, path);
  if (turn.is != Turn::Dead && turn.index == plan_.endAfter && !ended_) End(plan_.loss);
}

void Process::End(PowerLoss loss) {
  if (ended_) return;
  ended_ = true;
  endedWith_ = loss;
  disk_.EndProcess(id_, loss);
  if (onEnd) onEnd();
}

Disk::Disk(const Disk& other)
    : capacity(other.capacity),
      shares(other.shares),
      markers(other.markers),
      deleted_(other.deleted_),
      standing_(other.standing_),
      directories_(other.directories_),
      clock_(other.clock_) {
  std::map<const Node*, std::shared_ptr<Node>> copies;
  auto copy = [&](const std::map<std::string, Entry>& from, std::map<std::string, Entry>& to) {
    for (const auto& [key, entry] : from) {
      std::shared_ptr<Node>& node = copies[entry.node.get()];
      if (!node) node = std::make_shared<Node>(*entry.node);
      to[key] = Entry{entry.name, node};
    }
  };
  copy(other.live_, live_);
  copy(other.journaled_, journaled_);
}

// Names differing only in ASCII case are one file; the entry keeps the spelling it was given.
std::string Disk::Key(const std::string& path) {
  return AsciiLowerCased(path);
}

// Adds this one directory and not its parents. Directories are outside the journal, so a power
// loss does not take them back.
void Disk::AddDirectory(const std::string& path) {
  directories_.insert(Key(path));
}

bool Disk::DirectoryExists(const std::string& path) const {
  return directories_.count(Key(path)) != 0;
}

// Sets up a file as if long since written: bytes durable, name journaled. An existing file gets a
// new node, and handles still open on the old node keep the old content.
void Disk::Put(const std::string& path, const std::string& bytes) {
  auto node = Create(path);
  node->bytes = node->durable = bytes;
  Journal();
}

std::optional<std::string> Disk::Get(const std::string& path) const {
  auto found = live_.find(Key(path));
  if (found == live_.end()) return std::nullopt;
  return found->second.node->bytes;
}

std::map<std::string, std::string> Disk::Files() const {
  std::map<std::string, std::string> files;
  for (const auto& [key, entry] : live_) files[entry.name] = entry.node->bytes;
  return files;
}

std::string Disk::Fingerprint() const {
  std::string text;
  auto add = [&](const std::map<std::string, Entry>& entries, bool withTimes) {
    for (const auto& [key, entry] : entries) {
      text += entry.name + '\0' + entry.node->bytes + '\0' + entry.node->durable + '\0';
      if (withTimes)
        text += std::to_string(entry.node->lastWrite) + ' ' + std::to_string(entry.node->index);
      text += '\n';
    }
    text += "--\n";
  };
  add(live_, true);
  add(journaled_, false);
  for (const auto& [name, process] : markers) text += name + '\n';
  for (const std::string& deleted : deleted_) text += deleted + '\n';
  text += "--" + std::to_string(capacity) + '\n';
  for (const StandingFault& fault : standing_)
    text += fault.path + ' ' + NameOf(fault.op) + ' ' + NameOf(fault.failure) + ' ' +
            std::to_string(fault.process) + '\n';
  return text;
}

int64_t Disk::FreeBytes() const {
  int64_t used = 0;
  for (const auto& [key, entry] : live_) used += static_cast<int64_t>(entry.node->bytes.size());
  return capacity - used;
}

void Disk::Stand(OpKind op, const std::string& path, FailureKind failure, uint32_t process) {
  // A disk that is full stays so for every file, until deletions make room.
  if (failure == FailureKind::DiskFull) {
    capacity -= FreeBytes();
    return;
  }
  const bool deletes = op == OpKind::Delete || op == OpKind::Replace || op == OpKind::Rename;
  if (OnShare(path) && deletes && failure == FailureKind::AccessDenied) {
    standing_.push_back({op, ParentOf(Key(path)), failure, process, true, true});
    return;
  }
  standing_.push_back({op, Key(path), failure, process, OnShare(path)});
}

bool Disk::OnShare(const std::string& path) const {
  const std::string key = Key(path);
  return std::any_of(shares.begin(), shares.end(), [&](const std::string& folder) {
    return key.starts_with(Key(folder) + '\\');
  });
}

std::optional<FailureKind> Disk::Standing(OpKind op, const std::string& path,
                                          uint32_t process) const {
  const bool deletes = op == OpKind::Delete || op == OpKind::Replace || op == OpKind::Rename;
  for (const StandingFault& fault : standing_) {
    if (fault.wholeFolder && deletes && fault.path == ParentOf(Key(path))) return fault.failure;
    if (fault.op == op && fault.path == Key(path) && (fault.lasting || fault.process == process))
      return fault.failure;
  }
  return std::nullopt;
}

void Disk::Settle() {
  for (auto& [key, entry] : live_) entry.node->durable = entry.node->bytes;
  Journal();
}

// The pointer leads into the live map: it survives the creation of other files but not the removal
// of its own entry.
Disk::Entry* Disk::Find(const std::string& path) {
  auto found = live_.find(Key(path));
  return found == live_.end() ? nullptr : &found->second;
}

std::shared_ptr<Disk::Handle> Disk::OpenHandle(uint32_t process, const std::shared_ptr<Node>& node,
                                               bool writes, ShareMode share) {
  // Streams hold their handle themselves, so dropping closed ones from the list here leaves no
  // stream without one.
  std::erase_if(handles_, [](const auto& handle) { return handle->closed; });
  handles_.push_back(std::make_shared<Handle>(Handle{process, node, writes, share}));
  return handles_.back();
}

bool Disk::Shareable(const Node& node, bool writes, ShareMode share) const {
  auto allows = [](ShareMode mode, bool writing) {
    return mode == ShareMode::ReadWrite || (mode == ShareMode::Read && !writing);
  };
  for (const auto& handle : handles_) {
    if (handle->closed || handle->node.get() != &node) continue;
    // Sharing must hold both ways: the open handle must allow the new access, and the newcomer
    // must allow the access already held. A reader sharing for reading is refused while a writer
    // is open, even if that writer shares for reading.
    if (!allows(handle->share, writes) || !allows(share, handle->writes)) return false;
  }
  return true;
}

// Counts handles of all processes, whatever they share.
bool Disk::IsOpen(const Node& node) const {
  for (const auto& handle : handles_)
    if (!handle->closed && handle->node.get() == &node) return true;
  return false;
}

// Puts an empty node under the path, in the live names only, displacing an entry already there.
// Nothing about the file is durable yet.
std::shared_ptr<Disk::Node> Disk::Create(const std::string& path) {
  auto node = std::make_shared<Node>();
  node->lastWrite = Tick();
  node->index = clock_;
  live_[Key(path)] = Entry{path, node};
  return node;
}

void Disk::Remove(const std::string& path) {
  live_.erase(Key(path));
}

// The node itself moves, so content, durable bytes, last-write time and identity go along. The
// source must exist, as at() raises otherwise, and an entry at the target is overwritten.
void Disk::Move(const std::string& from, const std::string& to) {
  auto node = live_.at(Key(from)).node;
  live_.erase(Key(from));
  live_[Key(to)] = Entry{to, node};
}

std::vector<std::string> Disk::Names(const std::string& directory,
                                     const std::string& pattern) const {
  // The directory must come with its trailing separator, because it is compared as a plain prefix.
  const std::string folder = Key(directory);
  std::vector<std::string> names;
  for (const auto& [key, entry] : live_) {
    if (key.compare(0, folder.size(), folder) != 0) continue;
    const std::string rest = key.substr(folder.size());
    // A further separator means that the file lies in a subfolder.
    if (rest.find('\\') != std::string::npos) continue;
    if (Matches(Key(pattern), rest)) names.push_back(entry.name.substr(folder.size()));
  }
  return names;
}

bool Disk::SaveInPlace(const std::string& path, const std::string& bytes, uint32_t by) {
  Entry* entry = Find(path);
  if (!entry) {
    if (!Fits(static_cast<int64_t>(bytes.size()))) return false;
    Put(path, bytes);
    return true;
  }
  // The editor writes the file: another process that has it open without sharing it for
  // writing refuses it.
  for (const auto& handle : handles_)
    if (!handle->closed && handle->node == entry->node && handle->process != by &&
        handle->share != ShareMode::ReadWrite)
      return false;
  if (!Fits(static_cast<int64_t>(bytes.size()) - static_cast<int64_t>(entry->node->bytes.size())))
    return false;
  entry->node->bytes = entry->node->durable = bytes;
  entry->node->lastWrite = Tick();
  Journal();
  return true;
}

bool Disk::SaveThroughTemporary(const std::string& path, const std::string& temporary,
                                const std::string& bytes) {
  Entry* entry = Find(path);
  if (!entry || IsOpen(*entry->node) || Find(temporary) ||
      !Fits(static_cast<int64_t>(bytes.size())))
    return false;
  auto node = Create(temporary);
  node->bytes = node->durable = bytes;
  Remove(path);
  Move(temporary, path);
  Journal();
  return true;
}

bool Disk::Hold(const std::string& path, uint32_t by) {
  Entry* entry = Find(path);
  if (!entry || !Shareable(*entry->node, true, ShareMode::Read)) return false;
  OpenHandle(by, entry->node, true, ShareMode::Read);
  return true;
}

bool Disk::MoveClosed(const std::string& from, const std::string& to) {
  Entry* entry = Find(from);
  if (!entry || IsOpen(*entry->node) || Find(to)) return false;
  Move(from, to);
  Journal();
  return true;
}

bool Disk::DeleteClosed(const std::string& path) {
  Entry* entry = Find(path);
  if (!entry || IsOpen(*entry->node)) return false;
  Remove(path);
  Journal();
  return true;
}

void Disk::EndProcess(uint32_t process, PowerLoss loss) {
  for (auto& handle : handles_)
    if (handle->process == process || loss != PowerLoss::None) handle->closed = true;
  std::erase_if(markers, [&](const auto& marker) { return marker.second == process; });
  std::erase_if(standing_,
                [&](const auto& fault) { return fault.process == process && !fault.lasting; });
  if (loss == PowerLoss::None) return;
  if (loss == PowerLoss::Unjournaled || loss == PowerLoss::DeletionsOnly) {
    std::set<std::string> gone;
    if (loss == PowerLoss::DeletionsOnly)
      for (const std::string& key : deleted_)
        if (!live_.count(key)) gone.insert(key);
    live_ = journaled_;
    for (const std::string& key : gone) live_.erase(key);
  }
  for (auto& [key, entry] : live_) {
    Node& node = *entry.node;
    if (loss == PowerLoss::Torn) {
      size_t same = 0;
      while (same < node.bytes.size() && same < node.durable.size() &&
             node.bytes[same] == node.durable[same])
        ++same;
      const size_t arrived = same + (node.bytes.size() - same) / 2;
      std::fill(node.bytes.begin() + static_cast<std::ptrdiff_t>(arrived), node.bytes.end(), '\0');
    } else {
      node.bytes = node.durable;
    }
    node.durable = node.bytes;
  }
  Journal();
}

bool SweepFileSystem::FileExists(const std::string& path) {
  Step step(process_, OpKind::Exists, path);
  return step.Goes() && disk_.Find(path) != nullptr;
}

bool SweepFileSystem::DeleteFile(const std::string& path) {
  Step step(process_, OpKind::Delete, path);
  Disk::Entry* entry = disk_.Find(path);
  // No one shares a file for deletion: a file open anywhere stays.
  if (!step.Goes() || !entry || disk_.IsOpen(*entry->node)) return false;
  disk_.Remove(path);
  disk_.NoteDeletion(path);
  return true;
}

bool SweepFileSystem::RenameFile(const std::string& from, const std::string& to) {
  Step step(process_, OpKind::Rename, from);
  Disk::Entry* entry = disk_.Find(from);
  if (!step.Goes() || !entry || disk_.IsOpen(*entry->node) || disk_.Find(to) ||
      !disk_.DirectoryExists(ParentOf(to)))
    return false;
  disk_.Move(from, to);
  return true;
}

bool SweepFileSystem::CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  Step step(process_, OpKind::Copy, to);
  Disk::Entry* source = disk_.Find(from);
  Disk::Entry* target = disk_.Find(to);
  // The copy reads the source sharing it with readers only, and writes the target exclusively.
  if (!step.Goes() || !source || !disk_.Shareable(*source->node, false, ShareMode::Read) ||
      !disk_.DirectoryExists(ParentOf(to)) || (target && failIfExists) ||
      (target && disk_.IsOpen(*target->node)) ||
      !disk_.Fits(static_cast<int64_t>(source->node->bytes.size()) -
                  (target ? static_cast<int64_t>(target->node->bytes.size()) : 0)))
    return false;
  const std::shared_ptr<Disk::Node> sourceNode = source->node;
  const std::shared_ptr<Disk::Node> node = target ? target->node : disk_.Create(to);
  node->bytes = sourceNode->bytes;
  // A copy keeps the source's last-write time.
  node->lastWrite = sourceNode->lastWrite;
  return true;
}

bool SweepFileSystem::ReplaceFile(const std::string& from, const std::string& to) {
  Step step(process_, OpKind::Replace, to);
  Disk::Entry* source = disk_.Find(from);
  Disk::Entry* target = disk_.Find(to);
  if (!step.Goes() || !source || disk_.IsOpen(*source->node) ||
      !disk_.DirectoryExists(ParentOf(to)) || (target && disk_.IsOpen(*target->node)))
    return false;
  if (target) disk_.Remove(to);
  disk_.Move(from, to);
  return true;
}

std::vector<std::string> SweepFileSystem::FindFiles(const std::string& directory,
                                                    const std::string& pattern) {
  Step step(process_, OpKind::Find, directory);
  if (!step.Goes()) return {};
  return disk_.Names(directory, pattern);
}

std::optional<FileStamp> SweepFileSystem::Stamp(const std::string& path) {
  Step step(process_, OpKind::Stamp, path);
  Disk::Entry* entry = disk_.Find(path);
  if (!step.Goes() || !entry) return std::nullopt;
  return FileStamp{static_cast<int64_t>(entry->node->bytes.size()), entry->node->lastWrite};
}

std::optional<std::string> SweepFileSystem::Identity(const std::string& path) {
  Step step(process_, OpKind::Identity, path);
  Disk::Entry* entry = disk_.Find(path);
  if (!step.Goes() || !entry) return std::nullopt;
  return "C0FFEE." + std::to_string(entry->node->index);
}

std::unique_ptr<Stream> SweepFileSystem::Open(const std::string& path, OpenMode mode,
                                              ShareMode share, FileError& why) {
  Step step(process_, OpKind::Open, path);
  why = FileError::Other;
  if (step.Fails(FailureKind::AccessDenied)) why = FileError::AccessDenied;
  if (step.Fails(FailureKind::SharingViolation)) why = FileError::SharingViolation;
  if (step.Fails(FailureKind::Missing)) why = FileError::Missing;
  if (!step.Goes()) return nullptr;
  return OpenNow(path, mode, share, why);
}

std::unique_ptr<Stream> SweepFileSystem::OpenNow(const std::string& path, OpenMode mode,
                                                 ShareMode share, FileError& why) {
  why = FileError::None;
  Disk::Entry* entry = disk_.Find(path);
  const bool writes = mode != OpenMode::Read;
  const bool mustExist = mode == OpenMode::Read || mode == OpenMode::WriteExisting;
  if (!disk_.DirectoryExists(ParentOf(path)) || (mustExist && !entry)) {
    why = FileError::Missing;
    return nullptr;
  }
  if (mode == OpenMode::CreatePrivate && entry) {
    why = FileError::Other;
    return nullptr;
  }
  if (entry && !process_.Onlooker() && !disk_.Shareable(*entry->node, writes, share)) {
    why = FileError::SharingViolation;
    return nullptr;
  }
  std::shared_ptr<Disk::Node> node = entry ? entry->node : disk_.Create(path);
  if (mode == OpenMode::Create && entry) {
    node->bytes.clear();
    node->lastWrite = disk_.Tick();
  }
  return std::make_unique<SweepStream>(
      process_, disk_.OpenHandle(process_.Id(), node, writes, share), disk_, path);
}

std::unique_ptr<Stream> SweepFileSystem::HoldForReading(std::unique_ptr<Stream> written,
                                                        const std::string& path) {
  Step step(process_, OpKind::Hold, path);
  written.reset();
  if (!step.Goes()) return nullptr;
  FileError why = FileError::None;
  return OpenNow(path, OpenMode::Read, ShareMode::Read, why);
}

// The disk keeps no alternate streams, so there is never a mark to copy.
bool SweepFileSystem::CopyZoneIdentifier(const std::string&, const std::string& to) {
  Step step(process_, OpKind::Zone, to);
  return false;
}

bool SweepFileSystem::MarkZone(const std::string& path, UrlZone) {
  Step step(process_, OpKind::Zone, path);
  return false;
}

// Every path is of this computer.
std::optional<UrlZone> SweepFileSystem::ZoneOfPath(const std::string&) {
  // Takes no step, so this question is neither counted nor made to fail.
  return UrlZone::LocalMachine;
}

bool SweepFileSystem::CreateDirectory(const std::string& path) {
  Step step(process_, OpKind::Mkdir, path);
  if (!step.Goes()) return false;
  disk_.AddDirectory(path);
  return true;
}

// Every file of the disk is the user's; an owner that cannot be read is no proof of it.
bool SweepFileSystem::OwnedByCurrentUser(const std::string& path) {
  Step step(process_, OpKind::Owner, path);
  return step.Goes() && disk_.Find(path) != nullptr;
}

// No file carries a mark; a stream that cannot be looked for may be one.
bool SweepFileSystem::HasZoneIdentifier(const std::string& path) {
  Step step(process_, OpKind::Marked, path);
  return !step.Goes();
}

std::optional<VolumeSpace> SweepFileSystem::FreeSpace(const std::string& directory) {
  Step step(process_, OpKind::Space, directory);
  if (!step.Goes()) return std::nullopt;
  return VolumeSpace{disk_.FreeBytes(), disk_.capacity};
}

bool SweepFileSystem::IsLocalAbsolutePath(const std::string& path) {
  // Judges the text of the path alone, without a step or a look at the disk.
  return IsDriveAbsolutePath(path);
}

// The disk keeps no access lists and leaves every file it has replaceable, unless the step fails
// as the rights or a holder would make it fail.
FileError SweepFileSystem::ProbeReplace(const std::string& path, const std::string&) {
  Step step(process_, OpKind::Probe);
  if (step.Fails(FailureKind::AccessDenied)) return FileError::AccessDenied;
  if (step.Fails(FailureKind::SharingViolation)) return FileError::SharingViolation;
  if (!step.Goes()) return FileError::Other;
  return disk_.Find(path) ? FileError::None : FileError::Missing;
}

// The disk keeps no access lists: the rights go over when both files are there.
bool SweepFileSystem::CopyAccess(const std::string& from, const std::string& to) {
  Step step(process_, OpKind::Rights, to);
  return step.Goes() && disk_.Find(from) && disk_.Find(to);
}

}  // namespace selko::test
