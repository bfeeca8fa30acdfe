#include "app/document/EditorWatch.h"

#include <algorithm>
#include <cctype>

#include "base/PathRules.h"

namespace selko {
namespace {

bool SameLetters(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// The looks, half a second apart, that make up `milliseconds`. The watch counts looks rather
// than reading the clock, so that every wait ends after so many looks.
int LooksIn(uint64_t milliseconds) {
  return static_cast<int>(milliseconds / EditorWatch::kLookMilliseconds);
}

}  // namespace

bool DocumentHeld(FileSystem& files, const std::string& path) {
  FileError why = FileError::None;
  return files.FileExists(path) && !files.Open(path, OpenMode::Read, ShareMode::None, why) &&
         why == FileError::SharingViolation;
}

std::vector<std::string> OwnerFileNames(const std::string& documentName) {
  std::vector<std::string> names{"~$" + documentName, ".~lock." + documentName + "#"};
  for (size_t cut = 1; cut <= 2 && cut < documentName.size(); ++cut)
    names.push_back("~$" + documentName.substr(cut));
  return names;
}

bool TitleShowsDocument(const std::string& title, const std::string& documentName) {
  const std::string stem =
      documentName.substr(0, documentName.size() - Extension(documentName).size());
  if (stem.empty() || title.size() < stem.size()) return false;
  for (size_t at = 0; at + stem.size() <= title.size(); ++at) {
    bool same = true;
    for (size_t i = 0; i < stem.size() && same; ++i) same = SameLetters(title[at + i], stem[i]);
    const size_t after = at + stem.size();
    if (same && (after == title.size() || !std::isdigit(static_cast<unsigned char>(title[after]))))
      return true;
  }
  return false;
}

EditorWatch::EditorWatch(Platform platform, std::string document, std::function<bool()> stopped,
                         std::function<SaveProtection()> protectSave)
    : platform_(platform),
      document_(std::move(document)),
      directory_(DirectoryOf(document_)),
      documentName_(document_.substr(directory_.size())),
      stopped_(std::move(stopped)),
      protectSave_(std::move(protectSave)),
      original_(platform_.files.Stamp(document_)),
      seen_(original_),
      protected_(original_),
      tried_(original_),
      settleLooks_(LooksIn(kSaveSettledMilliseconds)) {
  // An owner file that is there before the editor starts was left by another: it holds no one.
  for (const std::string& owner : OwnerFileNames(documentName_))
    if (const std::optional<FileStamp> stamp = platform_.files.Stamp(directory_ + owner))
      ownerFilesBefore_.emplace_back(owner, *stamp);
}

bool EditorWatch::Changed() {
  return platform_.files.Stamp(document_) != original_;
}

bool EditorWatch::AsProtected() {
  const std::optional<FileStamp> stamp = platform_.files.Stamp(document_);
  return stamp && stamp == protected_;
}

bool EditorWatch::ProtectNow() {
  const std::optional<FileStamp> stamp = platform_.files.Stamp(document_);
  const SaveProtection protection = stamp ? protectSave_() : SaveProtection::Refused;
  if (protection == SaveProtection::TryLater) {
    // Another process held the container or the document just now, or the disk was full: the
    // same version is tried again later, each time after a longer pause.
    looksSinceChange_ = 0;
    settleLooks_ = std::min(2 * settleLooks_, LooksIn(kLongestRetryMilliseconds));
    return false;
  }
  tried_ = stamp;
  settleLooks_ = LooksIn(kSaveSettledMilliseconds);
  if (protection == SaveProtection::Refused) return false;
  // The protection reads the document only when it stays as it is during the reading; one that
  // changed before it counts as not protected, which at worst protects it once more.
  protected_ = stamp;
  return true;
}

bool EditorWatch::SignNow() {
  // The windows are looked at every time, so that each one that shows the name is remembered.
  bool sign = WindowShowsDocument();
  sign = DocumentHeld(platform_.files, document_) || sign;
  return OwnerFileCounts(sign) || sign;
}

bool EditorWatch::OwnerFileCounts(bool backed) {
  bool fresh = false;
  for (const std::string& owner : OwnerFileNames(documentName_)) {
    const std::optional<FileStamp> stamp = platform_.files.Stamp(directory_ + owner);
    fresh =
        fresh || (stamp && std::none_of(ownerFilesBefore_.begin(), ownerFilesBefore_.end(),
                                        [&](const auto& before) {
                                          return before.first == owner && before.second == *stamp;
                                        }));
  }
  ownerFileAloneLooks_ = fresh && !backed ? ownerFileAloneLooks_ + 1 : 0;
  return fresh && ownerFileAloneLooks_ <= LooksIn(kOwnerFileAloneMilliseconds);
}

bool EditorWatch::WindowShowsDocument() {
  std::set<uint64_t> stillOpen;
  for (const VisibleWindow& window : platform_.session.VisibleWindows())
    if (namedWindows_.count(window.id) || TitleShowsDocument(window.title, documentName_))
      stillOpen.insert(window.id);
  // A window that is gone is forgotten: the system may give its identity to another one.
  namedWindows_ = std::move(stillOpen);
  return !namedWindows_.empty();
}

bool EditorWatch::Look() {
  const std::optional<FileStamp> stamp = platform_.files.Stamp(document_);
  const bool changed = stamp != seen_;
  looksSinceChange_ = changed ? 0 : looksSinceChange_ + 1;
  if (changed) {
    settleLooks_ = LooksIn(kSaveSettledMilliseconds);
    ownerFileAloneLooks_ = 0;
  }
  seen_ = stamp;
  // Each version of the document is protected once: one that never can be (the container
  // changed meanwhile) is left to the final write-back, which says why.
  if (seen_ && seen_ != tried_ && looksSinceChange_ >= settleLooks_) ProtectNow();
  signShown_ = SignNow();
  return signShown_ || changed;
}

bool EditorWatch::SignWithin(uint64_t milliseconds) {
  for (int look = 0;; ++look) {
    if (Look()) return true;
    if (look >= LooksIn(milliseconds)) return false;
    platform_.session.Pause(kLookMilliseconds);
    if (Stopped()) return false;
  }
}

void EditorWatch::WaitUntilQuiet() {
  for (int quietLooks = 0;; ++quietLooks) {
    if (Stopped()) return;
    if (Look()) quietLooks = 0;
    if (quietLooks >= LooksIn(kQuietMilliseconds)) return;
    platform_.session.Pause(kLookMilliseconds);
  }
}

void EditorWatch::WatchWhileRunning(StartedProcess& application) {
  while (!application.EndsWithin(kLookMilliseconds) && !Stopped()) Look();
}

bool EditorWatch::AwaitsUser() {
  if (Stopped()) return false;
  const bool active = Look();
  if (signShown_) signWhileAwaitingUser_ = true;
  quietLooksAwaitingUser_ = active ? 0 : quietLooksAwaitingUser_ + 1;
  // Without a sign only the user can tell that the editor is done: a change alone does not say
  // that the editor has closed the document.
  return !signWhileAwaitingUser_ || quietLooksAwaitingUser_ < LooksIn(kQuietMilliseconds);
}

bool EditorWatch::WatchWhile(const std::function<bool()>& holds, uint64_t milliseconds) {
  for (int look = 0;; ++look) {
    if (!holds()) return true;
    if (Stopped() || look >= LooksIn(milliseconds)) return false;
    Look();
    platform_.session.Pause(kLookMilliseconds);
  }
}

bool EditorWatch::ReappearsWithin(uint64_t milliseconds) {
  for (int look = 0;; ++look) {
    if (platform_.files.FileExists(document_)) return true;
    if (look >= LooksIn(milliseconds)) return false;
    platform_.session.Pause(kLookMilliseconds);
    if (Stopped()) return false;
  }
}

}  // namespace selko
