// When the editor is done with a released document. An editor that was already running when
// the document was opened keeps it with no process for the run to wait for, and saves by
// writing a temporary file and moving it over the document: for a moment the name is free. So
// the run judges "done" only by signs that do not flicker, each looked at every half second:
// the document held open by another process, the owner file that Office or LibreOffice keeps
// beside an open document, a window whose title shows the document's name (the run's number
// makes it unique) or once showed it and is still open (an editor with tabs that shows another
// one), and the document changing. Done means no sign for some seconds running.
// Meanwhile every save that has settled is protected again at once, so that a wrong guess
// loses nothing that was saved.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/document/WriteBack.h"
#include "platform/Platform.h"

namespace selko {

// True while another process has the file open in a way that excludes a reader who shares it
// with no one.
bool DocumentHeld(FileSystem& files, const std::string& path);

// The names of the owner files that editors keep beside the open document `documentName`:
// Office's "~$" in front of the name, which replaces the name's first one or two characters
// when the name is long, and LibreOffice's ".~lock.<name>#".
std::vector<std::string> OwnerFileNames(const std::string& documentName);

// True when a window title shows the released document `documentName`: editors show the name
// with or without its extension, so the name up to its extension counts, unless another digit
// follows it (another run's number).
bool TitleShowsDocument(const std::string& title, const std::string& documentName);

class EditorWatch {
 public:
  // How often the signs are looked at.
  static constexpr int kLookMilliseconds = 500;
  // The editor is done once no sign has shown for this long: longer than any moment in which
  // an editor's save by rename leaves the name free, or a title changes.
  static constexpr uint64_t kQuietMilliseconds = 3000;
  // A change of the document counts as a save once the document has stayed as it is for this
  // long; then it is protected again.
  static constexpr uint64_t kSaveSettledMilliseconds = 2000;
  // How long after its write-back a document is looked for again: an editor that still had it
  // may save once more as it closes it.
  static constexpr uint64_t kLateSaveMilliseconds = 5000;

  // An owner file that is the only sign for this long (no holder of the document, no window
  // showing its name, no change) is one that an editor left as it crashed: it no longer counts.
  static constexpr uint64_t kOwnerFileAloneMilliseconds = 600000;

  // A save that could not be protected just now is tried again after this long, twice as long
  // after each further failure, up to kLongestRetryMilliseconds.
  static constexpr uint64_t kLongestRetryMilliseconds = 32000;

  // `stopped` ends every wait at once (the session ends). `protectSave` puts the document as it
  // is now into its container; it runs for each settled save, and again for one that should be
  // tried later. The document as it is at the watch's making counts as protected: make the watch
  // before the editor starts.
  EditorWatch(Platform platform, std::string document, std::function<bool()> stopped,
              std::function<SaveProtection()> protectSave);

  // True when the document differs from how it was when the watch was made.
  bool Changed();
  // True when the document is as it was when last protected (or, before that, as released).
  bool AsProtected();
  // Protects the document as it is now; true when that worked.
  bool ProtectNow();
  // Looks once; true when a sign shows that an editor has the document.
  bool SignNow();
  // Looks for at most `milliseconds`; true as soon as a sign shows or the document changes.
  bool SignWithin(uint64_t milliseconds);
  // Waits until no sign has shown and the document has not changed for kQuietMilliseconds,
  // protecting settled saves meanwhile.
  void WaitUntilQuiet();
  // Watches while the started application runs, protecting settled saves meanwhile; returns
  // once it has ended, or when the wait is stopped.
  void WatchWhileRunning(StartedProcess& application);
  // One look while the user is asked to say when the document is done with, made about every
  // half second: false once a sign of an editor has shown and then no sign and no change for
  // kQuietMilliseconds, or when the wait is stopped. Settled saves are protected meanwhile.
  bool AwaitsUser();
  // After the document's deletion: true when it exists again within `milliseconds`, saved late
  // by an editor that still had it.
  bool ReappearsWithin(uint64_t milliseconds);
  // Goes on looking, protecting settled saves, while `holds` is true, for at most
  // `milliseconds`; true when `holds` ended within them.
  bool WatchWhile(const std::function<bool()>& holds, uint64_t milliseconds);

 private:
  // One look: notes a change of the document and any sign, and protects a save that has
  // settled. True when a sign showed or the document changed.
  bool Look();
  // True when a visible window shows the document's name, or showed it at an earlier look and
  // is still there; remembers the windows that show it now.
  bool WindowShowsDocument();
  bool Stopped() { return stopped_(); }
  // True when an owner file of the document counts as a sign: one that was not there, as it is,
  // when the watch was made, and that other signs (`backed`) have not left alone for
  // kOwnerFileAloneMilliseconds.
  bool OwnerFileCounts(bool backed);

  Platform platform_;
  std::string document_;
  std::string directory_;
  std::string documentName_;
  std::function<bool()> stopped_;
  std::function<SaveProtection()> protectSave_;
  // The document as released, as last seen, as last protected and as last tried to protect
  // (nullopt: missing).
  std::optional<FileStamp> original_;
  std::optional<FileStamp> seen_;
  std::optional<FileStamp> protected_;
  std::optional<FileStamp> tried_;
  // How many looks have passed since the document last changed, or since its protection was
  // last tried; and how many a save waits before it is protected (longer after each try that
  // should be repeated later).
  int looksSinceChange_ = 0;
  int settleLooks_;
  // The windows that have shown the document's name and were open at the last look.
  std::set<uint64_t> namedWindows_;
  // Whether the last look saw a sign; whether any look while the user is asked saw one, and
  // how many looks since then saw neither a sign nor a change.
  bool signShown_ = false;
  bool signWhileAwaitingUser_ = false;
  int quietLooksAwaitingUser_ = 0;
  // The owner files that lay beside the document when the watch was made, as they were; and how
  // many looks have seen an owner file as the only sign.
  std::vector<std::pair<std::string, FileStamp>> ownerFilesBefore_;
  int ownerFileAloneLooks_ = 0;
};

}  // namespace selko
