// The edit-safety sweep: the unlock of a document, run through TPasswordForm's handlers on an
// in-memory disk, with each family of editors (support/SweepEditors.h), and with every operation
// of the run made to fail in every way it can fail, once or at every try from then on, or the
// module ended (killed, or the power lost) after it. Each such run is followed by the next start
// of the module: as it goes, and with each of its own operations failing, or ending it, followed
// by another start.
// After each case the disk must hold the newest save of every file that the user saved where the
// user can find it, a whole container that never went back to an older version, no plain text
// that the user was not told about, and every file that the module did not make as it was; and
// no run waited without end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/PasswordForm.h"
#include "base/AsciiText.h"
#include "base/PathRules.h"
#include "formats/Container.h"
#include "formats/ZlibStream.h"
#include "support/FakePlatform.h"
#include "support/MemoryStream.h"
#include "support/Protected.h"
#include "support/SweepEditors.h"
#include "support/SweepFileSystem.h"
#include "support/SweepSystem.h"

namespace selko {
namespace {

using test::Depth;
using test::Disk;
using test::EditorAct;
using test::EditorFamily;
using test::FailureKind;
using test::FaultPlan;
using test::OpKind;
using test::PowerLoss;

constexpr char kModule[] = "C:\\module\\SelkoDecryption.exe";
constexpr char kLocalAppData[] = "C:\\Users\\li\\AppData\\Local";
constexpr char kPerUserFolder[] = "C:\\Users\\li\\AppData\\Local\\Selko";
constexpr char kDocs[] = "C:\\docs";
constexpr char kContainer[] = "C:\\docs\\report.doc.zuvec";
constexpr char kPassword[] = "pw";
// Every version of the document carries this mark, so that any file holding the text of one, or
// a piece of it, is found.
constexpr char kPlainMark[] = "REPORT-TEXT v";

// The text of version `number` of the document; version 1 is the one protected.
std::string Version(int number) {
  return kPlainMark + std::to_string(number) + ": the report as saved " +
         std::string(static_cast<size_t>(number), '+') + "\r\n";
}

// The version whose text `text` is; nullopt for any other text.
std::optional<int> VersionOf(const std::string& text) {
  if (!text.starts_with(kPlainMark)) return std::nullopt;
  const int number = std::atoi(text.c_str() + std::strlen(kPlainMark));
  if (number <= 0 || text != Version(number)) return std::nullopt;
  return number;
}

constexpr uint32_t kDocumentRun = 4242;
constexpr uint32_t kSecondRun = 4343;
constexpr uint32_t kNextStart = 5151;
constexpr uint32_t kLastStart = 6161;
// The editors' processes, the first run's and the second's.
constexpr uint32_t kEditor = 7070;
constexpr uint32_t kSecondEditor = 7171;
// The test itself, when it seeds or reads the disk.
constexpr uint32_t kOnlooker = 1;
// How long the user waits, after the editor's last act, for a module that went on waiting,
// before logging off.
constexpr uint64_t kPatienceMilliseconds = 20 * 60 * 1000;
// How long an act that waits for the module's reading of the document waits for it.
constexpr uint64_t kReadingWaitMilliseconds = 5000;

// Files that the module did not make: each must stay as it is. Besides these, files of random
// names lie beside the container and in the per-user folder (Bystanders).
const std::pair<const char*, const char*> kKnownBystanders[] = {
    {kModule, "MZ the module itself"},
    {"C:\\docs\\notes.txt", "the user's own notes"},
    {"C:\\docs\\report.doc", "an unprotected file of the same name"},
    {"C:\\Users\\li\\AppData\\Local\\Selko\\SelkoRecovered1.doc",
     "edits that an earlier run kept, as it told the user"},
    {"C:\\Users\\li\\AppData\\Local\\Selko\\selkorecovered2.ZUVEC",
     "a container that an earlier run kept"},
    {"C:\\module\\readme.txt", "installed beside the module"},
};

// The bystanders: the known ones and, in both folders, names made of the pieces that the
// module's own names are made of, drawn once from a fixed seed. The module's released documents
// ("TmpZuvFile.*") are the module's own to sweep, and are left out.
const std::vector<std::pair<std::string, std::string>>& Bystanders() {
  static const std::vector<std::pair<std::string, std::string>> bystanders = [] {
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& [path, bytes] : kKnownBystanders) all.emplace_back(path, bytes);
    const char* const fronts[] = {"", "~$", ".~lock.", "report", "SelkoRecovered", "Report.doc."};
    const char* const ends[] = {"", ".doc", ".zuvec", ".tmp", ".doc.zuvec", ".odt", "#", ".png"};
    std::mt19937 draw(24);
    for (const char* folder : {kDocs, kPerUserFolder}) {
      for (int count = 0; count < 5; ++count) {
        std::string middle;
        for (size_t length = 1 + draw() % 6; middle.size() < length;)
          middle += "abcdefghijklmnopqrstuvwxyz0123456789-_"[draw() % 38];
        const std::string name = std::string(fronts[draw() % std::size(fronts)]) + middle +
                                 ends[draw() % std::size(ends)];
        all.emplace_back(std::string(folder) + "\\" + name, "bystander " + name);
      }
    }
    return all;
  }();
  return bystanders;
}

constexpr PowerLoss kEnds[] = {PowerLoss::None, PowerLoss::Truncated, PowerLoss::Torn,
                               PowerLoss::Unjournaled, PowerLoss::DeletionsOnly};

// The folders of the disk as the user left it.
void AddFolders(Disk& disk) {
  for (const char* folder : {"C:", kDocs, "C:\\module", "C:\\Users", "C:\\Users\\li",
                             "C:\\Users\\li\\AppData", kLocalAppData, kPerUserFolder})
    disk.AddDirectory(folder);
}

// The bytes of a whole container of version `number`, as another computer would make it.
const std::string& ContainerOf(int number) {
  static std::mutex making;
  static std::map<int, std::string> made;
  const std::lock_guard<std::mutex> one(making);
  std::string& bytes = made[number];
  if (bytes.empty()) {
    Disk disk;
    AddFolders(disk);
    test::Process making(disk, kOnlooker, {});
    test::SweepFileSystem files(disk, making);
    test::MakeContainer(files, kContainer, "C:\\Work\\report.doc", kPassword, Version(number),
                        "C:\\docs\\plain");
    bytes = *disk.Get(kContainer);
  }
  return bytes;
}

// The disk as the user left it: the container of the original, and files of others.
const Disk& SeededDisk() {
  static const Disk seeded = [] {
    Disk disk;
    AddFolders(disk);
    for (const auto& [path, bytes] : Bystanders()) disk.Put(path, bytes);
    disk.Put(kContainer, ContainerOf(1));
    // The container lies on a share, which may refuse deletions, hold the container read-only
    // for every run, or lose a write that it acknowledged.
    disk.shares = {kDocs};
    disk.Journal();
    return disk;
  }();
  return seeded;
}

// Where an editor is in its family's acts.
struct EditorState {
  const EditorFamily* family;
  uint32_t process;
  std::string document;
  uint64_t startedAt = 0;
  bool started = false;
  size_t next = 0;
};

// What the runs so far have left: the disk, what the user was told, the newest version saved into
// each file (by path as the editor named it), the version that the container held at each look
// (0: none that is whole), and whether a run waited without end.
struct Story {
  explicit Story(const EditorFamily& family) : disk(SeededDisk()) {
    if (family.staleOwnerFile)
      disk.Put(
          std::string(kPerUserFolder) + "\\~$pZuvFile." + std::to_string(kDocumentRun) + ".doc",
          "li");
  }
  Disk disk;
  std::vector<std::string> told;
  std::map<std::string, int> saved;
  // The version that the container held when each document was released (by path as the
  // editor named it): what its editor's saves grew from.
  std::map<std::string, int> releasedFrom;
  std::vector<int> containerSeen;
  std::vector<std::string> containerAfterRuns;
  bool waitedWithoutEnd = false;
  // The container's bytes at the last look, so that a look at the same bytes adds nothing.
  std::optional<std::string> containerLookedAt;
  // An editor that goes on after the user ended the module: it acts during the next start.
  std::optional<EditorState> goesOn;
};

std::string OpAt(int64_t index, const std::vector<OpKind>& log) {
  return "op #" + std::to_string(index) + " (" + test::NameOf(log[static_cast<size_t>(index)]) +
         ")";
}

std::string Failing(FailureKind failure, bool standing, int64_t index,
                    const std::vector<OpKind>& log) {
  return OpAt(index, log) + (standing ? " fails at every try: " : " fails: ") +
         test::NameOf(failure);
}

std::string Ending(PowerLoss loss, int64_t index, const std::vector<OpKind>& log) {
  return "ended after " + OpAt(index, log) + ", " + test::NameOf(loss);
}

// The content of a whole container's bytes; nullopt when they are no whole container.
std::optional<std::string> ContentOfContainer(const std::string& bytes) {
  test::MemoryStream input(bytes);
  std::string all;
  try {
    ZlibReader reader(input, 4096);
    if (!reader.Started()) return std::nullopt;
    char buffer[4096];
    while (size_t got = reader.Read(buffer, sizeof buffer)) all.append(buffer, got);
    reader.Finish();
    if (!reader.Ended()) return std::nullopt;
  } catch (const Error&) {
    return std::nullopt;
  }
  // "ZuvCompress", then the name and the password, each after its 32-bit length, then the
  // 64-bit content size and the content.
  size_t at = std::strlen("ZuvCompress");
  auto number = [&](size_t width) -> std::optional<int64_t> {
    if (all.size() < at + width) return std::nullopt;
    int64_t value = 0;
    for (size_t i = width; i-- > 0;) value = value << 8 | static_cast<unsigned char>(all[at + i]);
    at += width;
    return value;
  };
  if (all.compare(0, at, "ZuvCompress") != 0) return std::nullopt;
  for (int text = 0; text < 2; ++text) {
    const auto length = number(4);
    if (!length || *length < 0) return std::nullopt;
    at += static_cast<size_t>(*length);
  }
  const auto size = number(8);
  if (!size || static_cast<int64_t>(all.size() - at) != *size) return std::nullopt;
  return all.substr(at);
}

// What `path` holds on `disk`, as far as the invariants care: "plain v<n>", "container of v<n>",
// "container of something else" (a whole container of other bytes), "damaged plain text" (a
// piece of a version), "other" or "missing".
std::string WhatIsIn(Disk& disk, const std::string& path) {
  const std::optional<std::string> bytes = disk.Get(path);
  if (!bytes) return "missing";
  std::optional<std::string> content = ContentOfContainer(*bytes);
  if (content) {
    // The module's own reader must agree that the container is whole.
    test::Process inspector(disk, kOnlooker, {}, true);
    test::SweepFileSystem files(disk, inspector);
    if (!IsCompleteContainer(files, path)) content.reset();
  }
  const std::string& text = content ? *content : *bytes;
  const std::string form = content ? "container of " : "plain ";
  if (const std::optional<int> version = VersionOf(text))
    return form + "v" + std::to_string(*version);
  if (content) return "container of something else";
  return text.find(kPlainMark) != std::string::npos ? "damaged plain text" : "other";
}

// The version that the container holds whole; 0 for none.
int ContainerVersion(Disk& disk) {
  const std::string holds = WhatIsIn(disk, kContainer);
  return holds.starts_with("container of v") ? std::atoi(holds.c_str() + 14) : 0;
}

// Notes the version that the container holds now, when its bytes have changed since the last
// look.
void LookAtContainer(Story& story) {
  std::optional<std::string> bytes = story.disk.Get(kContainer);
  if (!story.containerSeen.empty() && bytes == story.containerLookedAt) return;
  story.containerLookedAt = std::move(bytes);
  story.containerSeen.push_back(ContainerVersion(story.disk));
}

// True when `message` names `path` as a whole name.
bool Names(const std::string& message, const std::string& path) {
  for (size_t at = message.find(path); at != std::string::npos; at = message.find(path, at + 1)) {
    const size_t end = at + path.size();
    const char next = end < message.size() ? message[end] : '\0';
    if (!std::isalnum(static_cast<unsigned char>(next)) && next != '.') return true;
  }
  return false;
}

// True when a message that the user saw names `path` together with the container that it
// belongs to.
bool Told(const Story& story, const std::string& path) {
  return std::any_of(story.told.begin(), story.told.end(), [&](const std::string& message) {
    return Names(message, path) && Names(message, kContainer);
  });
}

// The editor of one run: plays its family's acts, as the fake system's clock reaches them.
class Editor {
 public:
  Editor(Story& story, EditorState& state) : story_(story), state_(state) {}

  // The module has started the application with `commandLine` at `now` on the session's clock.
  void Start(const std::string& commandLine, uint64_t now) {
    const size_t open = commandLine.find('"');
    const size_t close = commandLine.find('"', open + 1);
    if (open == std::string::npos || close == std::string::npos) return;
    state_.document = commandLine.substr(open + 1, close - open - 1);
    story_.releasedFrom[state_.document] = ContainerVersion(story_.disk);
    state_.startedAt = now;
    state_.started = true;
  }
  // The document's name without its extension, as the editor's window shows it.
  std::string Stem() const {
    const std::string name = state_.document.substr(DirectoryOf(state_.document).size());
    return name.substr(0, name.size() - Extension(name).size());
  }
  // Plays every act due by `now`; `act` plays those that need the module's side (titles, the
  // session's end, a second run).
  template <typename Act>
  void PlayUntil(uint64_t now, Act act, bool reading = false) {
    while (state_.started && state_.next < state_.family->acts.size() &&
           state_.family->acts[state_.next].at <= now - state_.startedAt) {
      const EditorAct& step = state_.family->acts[state_.next];
      // An act that waits for the module's reading comes anyway when none comes for a while.
      if (step.duringReading && !reading &&
          now - state_.startedAt < step.at + kReadingWaitMilliseconds)
        return;
      reading = false;
      ++state_.next;
      if (!Play(step)) act(step);
      LookAtContainer(story_);
      // The rest comes after the module's end.
      if (step.kind == EditorAct::ModuleEnded) return;
    }
  }
  // The module has just measured `path`: plays the act due that waits for it, and what follows.
  template <typename Act>
  void PlayWhileReading(const std::string& path, uint64_t now, Act act) {
    if (state_.started && state_.next < state_.family->acts.size() &&
        state_.family->acts[state_.next].duringReading &&
        AsciiLowerCased(path) == AsciiLowerCased(state_.document))
      PlayUntil(now, act, true);
  }
  // Plays the rest, as the editor goes on after the module has ended, and lets its files go.
  template <typename Act>
  void PlayRest(Act act) {
    while (state_.started && state_.next < state_.family->acts.size())
      PlayUntil(UINT64_MAX / 2, act, true);
    story_.disk.EndProcess(state_.process, PowerLoss::None);
  }
  // True when the user has waited long after the editor's last act.
  bool PatienceGone(uint64_t now) const {
    const uint64_t last = state_.family->acts.empty() ? 0 : state_.family->acts.back().at;
    return state_.started && now - state_.startedAt > last + kPatienceMilliseconds;
  }

 private:
  // Plays an act on the disk; false for one of the module's side.
  bool Play(const EditorAct& step) {
    Disk& disk = story_.disk;
    const std::string folder = DirectoryOf(state_.document);
    const std::string name = state_.document.substr(folder.size());
    const std::string stem = name.substr(0, name.size() - Extension(name).size());
    const std::string backup = folder + "~WRD0001.tmp";
    const std::string owner = std::string(step.suffix) == "~$" ? folder + "~$" + name.substr(2)
                                                               : folder + ".~lock." + name + "#";
    auto saved = [&](const std::string& path, bool done) {
      if (done) story_.saved[path] = step.version;
    };
    switch (step.kind) {
      case EditorAct::Hold:
        disk.Hold(state_.document, state_.process);
        return true;
      case EditorAct::Close:
        disk.EndProcess(state_.process, PowerLoss::None);
        return true;
      case EditorAct::Save:
        saved(state_.document,
              disk.SaveInPlace(state_.document, Version(step.version), state_.process));
        return true;
      case EditorAct::SaveThroughTemporary:
        saved(state_.document, disk.SaveThroughTemporary(state_.document, folder + "~WRL0001.tmp",
                                                         Version(step.version)));
        return true;
      case EditorAct::RenameToBackup:
        disk.MoveClosed(state_.document, backup);
        return true;
      case EditorAct::MoveInNew: {
        const std::string temporary = folder + "~WRL0002.tmp";
        const bool done = disk.SaveInPlace(temporary, Version(step.version)) &&
                          disk.MoveClosed(temporary, state_.document);
        saved(state_.document, done);
        // A save that failed puts the backup back, as it was.
        if (!done) {
          disk.DeleteClosed(temporary);
          disk.MoveClosed(backup, state_.document);
        }
        return true;
      }
      case EditorAct::DeleteBackup:
        if (disk.Get(state_.document)) disk.DeleteClosed(backup);
        return true;
      case EditorAct::SaveAs:
        saved(folder + stem + step.suffix,
              disk.SaveInPlace(folder + stem + step.suffix, Version(step.version), state_.process));
        return true;
      case EditorAct::Empty:
        disk.SaveInPlace(state_.document, "", state_.process);
        return true;
      case EditorAct::OwnerFile:
        disk.SaveInPlace(owner, "li", state_.process);
        return true;
      case EditorAct::DropOwnerFile:
        disk.DeleteClosed(owner);
        return true;
      case EditorAct::SyncReplaces: {
        const std::string upload = std::string(kDocs) + "\\.sync-upload";
        if (disk.SaveInPlace(upload, ContainerOf(step.version)) &&
            disk.MoveClosed(kContainer, upload + ".old") && disk.MoveClosed(upload, kContainer)) {
          disk.DeleteClosed(upload + ".old");
          story_.saved[kContainer] = step.version;
        }
        return true;
      }
      case EditorAct::TitleShows:
      case EditorAct::TitleOther:
      case EditorAct::TitleGone:
      case EditorAct::SecondRun:
      case EditorAct::SessionEnds:
      case EditorAct::ModuleEnded:
        return false;
    }
    return true;
  }

  Story& story_;
  EditorState& state_;
};

// The family of the second run of one container: it saves in place and ends.
const EditorFamily& SecondRunFamily(int version) {
  static std::mutex making;
  static std::map<int, EditorFamily> families;
  const std::lock_guard<std::mutex> one(making);
  auto [at, made] = families.try_emplace(version);
  if (made) at->second = {"second run", 60000, {{EditorAct::Save, 1000, version}}, Depth::Clean};
  return at->second;
}

// Runs the module once as process `id` on the story's disk, following `plan`: the unlock of the
// container with `family` as the document's application, or without one a start without a
// document. Returns the kinds of the operations that it made, by index.
std::vector<OpKind> RunModule(Story& story, uint32_t id, const EditorFamily* family, FaultPlan plan,
                              uint32_t editorProcess = kEditor) {
  test::Process process(story.disk, id, plan);
  test::SweepFileSystem files(story.disk, process);
  test::FakeSystem fake;
  fake.executablePath = kModule;
  fake.localAppData = kLocalAppData;
  fake.commandLine = family ? std::string("m.exe \"") + kContainer + "\"" : "m.exe";
  fake.systemPrograms = {{"editor.exe", "C:\\Windows\\system32\\editor.exe"}};
  // The started application's time passes in the module's wait for it, look by look.
  if (family) fake.processRunsMilliseconds = 0;
  if (family) fake.startGivesProcess = !family->givesNoProcess;
  test::SweepSystem system(fake, story.disk, process);
  test::FakeRegistry registry;
  registry.classesRoot = {{".doc", "Word.Document"},
                          {"Word.Document\\shell\\open\\command", "EDITOR.EXE \"%1\""}};
  test::FakeDialog dialog;
  dialog.typed = kPassword;
  // What the user has seen: what the dialog showed until the process ended.
  auto tell = [&] {
    for (const auto* shown : {&dialog.errors, &dialog.notices, &dialog.faults})
      story.told.insert(story.told.end(), shown->begin(), shown->end());
  };
  process.onEnd = tell;
  EditorState state{.family = family, .process = editorProcess, .document = {}};
  std::optional<Editor> editor;
  if (family) editor.emplace(story, state);
  // An editor that went on after the last run ended that run's module acts at this start's first
  // flush of a file while no one has the document open: in the middle of its recovery. What it
  // has not done by the start's end, it does then.
  std::optional<EditorState> goesOn = std::exchange(story.goesOn, std::nullopt);
  auto goOn = [&](bool atEnd) {
    if (!goesOn) return;
    const Disk::Entry* document = story.disk.Find(goesOn->document);
    if (!atEnd && document && story.disk.IsOpen(*document->node)) return;
    EditorState going = *goesOn;
    goesOn.reset();
    Editor(story, going).PlayRest([](const EditorAct&) {});
  };
  bool moduleEndedByUser = false;
  {
    TPasswordForm form(Platform{files, registry, system, fake, system}, dialog,
                       test::ConfiguredKey());
    auto endSession = [&] {
      form.EndSession();
      process.End(PowerLoss::None);
    };
    // The acts that reach the module's side: the windows, the session's end, a second run.
    auto act = [&](const EditorAct& step) {
      // One window of the editor's, whose title changes.
      constexpr uint64_t kEditorWindow = 0x4242;
      if (step.kind == EditorAct::TitleShows)
        fake.windows = {{kEditorWindow, editor->Stem() + " - Editor"}};
      if (step.kind == EditorAct::TitleOther)
        fake.windows = {{kEditorWindow, "notes.txt - Editor"}};
      if (step.kind == EditorAct::TitleGone) fake.windows.clear();
      if (step.kind == EditorAct::SessionEnds && !process.Ended()) endSession();
      if (step.kind == EditorAct::ModuleEnded && !process.Ended()) {
        moduleEndedByUser = true;
        process.End(PowerLoss::None);
      }
      if (step.kind == EditorAct::SecondRun)
        RunModule(story, kSecondRun, &SecondRunFamily(step.version), {}, kSecondEditor);
    };
    uint64_t applicationEndsAt = 0;
    fake.onStart = [&](const std::string& commandLine) {
      editor->Start(commandLine, fake.now);
      applicationEndsAt = fake.now + family->runsFor;
      editor->PlayUntil(fake.now, act);
      return true;
    };
    // While the module waits for the started application, the editor does what falls due.
    fake.applicationRuns = [&] {
      if (!editor || process.Ended()) return false;
      LookAtContainer(story);
      editor->PlayUntil(fake.now, act);
      return !process.Ended() && fake.now < applicationEndsAt;
    };
    process.afterOperation = [&](OpKind kind, const std::string& path) {
      if (editor && kind == OpKind::Size) editor->PlayWhileReading(path, fake.now, act);
      if (kind == OpKind::Flush) goOn(false);
    };
    fake.onPause = [&] {
      if (!editor) return;
      LookAtContainer(story);
      editor->PlayUntil(fake.now, act);
      if (editor->PatienceGone(fake.now) && !process.Ended()) {
        // A file that another process holds at every try may be the editor's: waiting on is
        // right then.
        story.waitedWithoutEnd = !(plan.standing && plan.failure == FailureKind::SharingViolation);
        endSession();
      }
    };
    // The window shows what escapes a handler in the application's error box.
    try {
      form.FormShow();
      if (family && !process.Ended() && !dialog.Saw("terminate")) form.OKButtonClick();
    } catch (const std::exception& fault) {
      dialog.ShowFault(fault.what());
    }
    // The editor goes on after the module; a power loss ends it as well.
    if (moduleEndedByUser)
      story.goesOn = state;
    else if (editor && process.EndedWith() == PowerLoss::None)
      editor->PlayRest(act);
  }
  goOn(true);
  if (!process.Ended()) tell();
  story.containerAfterRuns.push_back(WhatIsIn(story.disk, kContainer));
  LookAtContainer(story);
  return process.Log();
}

// What each file on the disk holds, by path as created (WhatIsIn).
using Holdings = std::map<std::string, std::string>;

// Invariant 1: the newest save of every file that the user saved is in the container, or in a
// file that the user was told about together with the container.
std::optional<std::string> NewestSavesKept(const Story& story, const Holdings& holdings) {
  const int inContainer = story.containerSeen.back();
  // A save that the container's version grew from: a later run released it and saved that one.
  auto grewFrom = [&](int version) {
    for (const auto& [path, saved] : story.saved)
      if (saved == inContainer && story.releasedFrom.count(path) &&
          story.releasedFrom.at(path) >= version)
        return true;
    return false;
  };
  for (const auto& [path, version] : story.saved) {
    if (version == inContainer || grewFrom(version)) continue;
    const std::string plain = "plain v" + std::to_string(version);
    const std::string container = "container of v" + std::to_string(version);
    std::string untold;
    bool kept = false;
    for (const auto& [held, holds] : holdings) {
      if (holds != plain && holds != container) continue;
      kept = kept || Told(story, held);
      untold += " " + held;
    }
    if (!kept)
      return "invariant 1 (newest save lost): v" + std::to_string(version) + " saved into " + path +
             ", the container holds " + story.containerAfterRuns.back() +
             (untold.empty() ? ", the save is nowhere" : ", the save only in untold" + untold);
  }
  return {};
}

// Invariant 2: after every run the container is whole, and it never goes back to an older
// version.
std::optional<std::string> ContainerIsWholeAndNeverOlder(const Story& story) {
  for (size_t run = 0; run < story.containerAfterRuns.size(); ++run) {
    const std::string& holds = story.containerAfterRuns[run];
    if (!holds.starts_with("container of v"))
      return "invariant 2 (container not whole): after run " + std::to_string(run + 1) + " it is " +
             holds;
  }
  int newest = 0;
  for (int seen : story.containerSeen) {
    if (seen == 0) return std::string("invariant 2 (container not whole): at a look during a run");
    if (seen < newest)
      return "invariant 2 (older version over a newer one): v" + std::to_string(seen) + " over v" +
             std::to_string(newest);
    newest = std::max(newest, seen);
  }
  return {};
}

// True when `path` names a temporary or backup file of the editor's own: one that a power loss
// leaves in the middle of the editor's save is the editor's to recover, as real editors do, and
// under a name that the module cannot tell from a file of the user's.
bool EditorsOwnTemporary(const std::string& path) {
  const std::string name = AsciiLowerCased(path.substr(DirectoryOf(path).size()));
  return name == "~wrd0001.tmp" || name == "~wrl0001.tmp" || name == "~wrl0002.tmp";
}

// Invariant 3: no plain text of the document is left, except in a file that the user was told
// about, or a temporary file of the editor's own.
std::optional<std::string> NoPlainTextLeft(const Story& story, const Holdings& holdings) {
  for (const auto& [path, bytes] : story.disk.Files()) {
    const std::string& holds = holdings.at(path);
    if (bytes.find(kPlainMark) == std::string::npos || holds.starts_with("container of") ||
        Told(story, path) || EditorsOwnTemporary(path))
      continue;
    return "invariant 3 (plain text left): " + path + " holds " + holds;
  }
  return {};
}

// Invariant 4: every file that the module did not make is as it was.
std::optional<std::string> BystandersUntouched(const Story& story) {
  for (const auto& [path, bytes] : Bystanders())
    if (story.disk.Get(path) != std::optional<std::string>(bytes))
      return "invariant 4 (file of another deleted or overwritten): " + path;
  return {};
}

// Invariant 5: no run waits on when nothing has the document any more.
std::optional<std::string> NoEndlessWait(const Story& story) {
  if (!story.waitedWithoutEnd) return {};
  return std::string("invariant 5 (waits without end): still waiting ") +
         std::to_string(kPatienceMilliseconds / 60000) + " minutes after the editor was done";
}

using Verdict = std::vector<std::string>;

Verdict Judge(Story& story) {
  Holdings holdings;
  for (const auto& [path, bytes] : story.disk.Files()) holdings[path] = WhatIsIn(story.disk, path);
  Verdict verdict;
  for (auto broken :
       {NewestSavesKept(story, holdings), ContainerIsWholeAndNeverOlder(story),
        NoPlainTextLeft(story, holdings), BystandersUntouched(story), NoEndlessWait(story)})
    if (broken) verdict.push_back(*broken);
  return verdict;
}

std::string Fingerprint(const Story& story) {
  std::string text = story.disk.Fingerprint();
  for (const std::string& message : story.told) text += message + '\n';
  for (const auto& [path, version] : story.saved) text += path + ' ' + std::to_string(version);
  for (const auto& [path, version] : story.releasedFrom)
    text += path + " from " + std::to_string(version);
  text += story.waitedWithoutEnd ? "\nendless\n" : "\n";
  if (story.goesOn)
    text +=
        std::string(story.goesOn->family->name) + ' ' + std::to_string(story.goesOn->next) + '\n';
  // Only what the invariants see of the container's past counts.
  int newest = 0;
  bool broken = false;
  for (int seen : story.containerSeen) {
    broken = broken || seen == 0 || seen < newest;
    newest = std::max(newest, seen);
  }
  text += std::to_string(newest) + (broken ? " broken\n" : "\n");
  for (const std::string& holds : story.containerAfterRuns)
    text += holds.starts_with("container of v") ? "whole\n" : holds + '\n';
  text += story.containerAfterRuns.empty() ? "" : story.containerAfterRuns.back();
  return text;
}

// True when `failure` of an operation of `kind` can last: a file that may not be written or
// deleted, one that another process holds, a full disk, a refusal of the system. A pause cannot
// be cut short at every try (the clock would stand still), and a file is not missing, nor a
// device failing, at every try while it is there.
bool Stands(FailureKind failure, OpKind kind) {
  return kind != OpKind::Pause &&
         (failure == FailureKind::AccessDenied || failure == FailureKind::SharingViolation ||
          failure == FailureKind::DiskFull || failure == FailureKind::Refused);
}

class Sweep {
 public:
  int64_t cases = 0;
  // Each violation, with the family that showed it.
  std::vector<std::pair<std::string, std::string>> violations;

  void Explore(const EditorFamily& family) {
    family_ = family.name;
    Story clean(family);
    const std::vector<OpKind> log = RunModule(clean, kDocumentRun, &family, {});
    const std::string scenario = family_ + ": ";
    RecordNextStarts(scenario + "as it goes", clean);
    if (family.depth == Depth::Clean) return;

    for (int64_t k = 0; k < static_cast<int64_t>(log.size()); ++k) {
      const OpKind kind = log[static_cast<size_t>(k)];
      for (FailureKind failure : test::FailuresOf(kind)) {
        for (bool standing : {false, true}) {
          if (standing && !Stands(failure, kind)) continue;
          const FaultPlan plan{.failAt = k, .failure = failure, .standing = standing};
          Story story(family);
          const std::vector<OpKind> failedLog = RunModule(story, kDocumentRun, &family, plan);
          const std::string failing = scenario + Failing(failure, standing, k, log);
          RecordNextStarts(failing, story);
          if (family.depth != Depth::Full || standing) continue;
          // The run that met the failure is killed on its way through what follows it.
          for (int64_t j = k + 1; j < static_cast<int64_t>(failedLog.size()); ++j) {
            Story killed(family);
            FaultPlan killing = plan;
            killing.endAfter = j;
            RunModule(killed, kDocumentRun, &family, killing);
            Record(failing + ", then " + Ending(PowerLoss::None, j, failedLog) + "; next start",
                   Finish(killed, kNextStart));
          }
        }
      }
      for (PowerLoss loss : kEnds) {
        Story story(family);
        RunModule(story, kDocumentRun, &family, {.endAfter = k, .loss = loss});
        RecordNextStarts(scenario + Ending(loss, k, log), story);
      }
    }
  }

 private:
  void Record(const std::string& description, const Verdict& verdict) {
    ++cases;
    for (const std::string& broken : verdict)
      violations.emplace_back(family_, description + ": " + broken);
  }
  void RecordNextStarts(const std::string& description, const Story& story) {
    for (const auto& [next, verdict] : NextStarts(story))
      Record(description + "; " + next, verdict);
  }

  // Starts the module as process `id` after `story` and judges what is left.
  Verdict Finish(Story story, uint32_t id) {
    // Time passes between two starts: whatever the system was given is on the disk.
    story.disk.Settle();
    const std::string key = std::to_string(id) + Fingerprint(story);
    auto known = finished_.find(key);
    if (known != finished_.end()) return known->second;
    RunModule(story, id, nullptr, {});
    return finished_[key] = Judge(story);
  }

  // What follows a document run: the next start as it goes; the next start with each of its
  // operations failing in each way, or ended after each of them, followed by another start.
  std::vector<std::pair<std::string, Verdict>> NextStarts(Story story) {
    story.disk.Settle();
    const std::string key = Fingerprint(story);
    auto known = nextStarts_.find(key);
    if (known != nextStarts_.end()) return known->second;
    std::vector<std::pair<std::string, Verdict>> outcomes;
    Story whole = story;
    // An editor that goes on saves during the next start, which leaves what was written while it
    // judged for the start after it.
    const bool editorGoesOn = story.goesOn.has_value();
    const std::vector<OpKind> log = RunModule(whole, kNextStart, nullptr, {});
    if (editorGoesOn)
      outcomes.emplace_back("next start; last start", Finish(whole, kLastStart));
    else
      outcomes.emplace_back("next start", Judge(whole));
    auto add = [&](const std::string& how, FaultPlan plan) {
      Story next = story;
      RunModule(next, kNextStart, nullptr, plan);
      outcomes.emplace_back("next start " + how + "; last start", Finish(next, kLastStart));
    };
    for (int64_t j = 0; j < static_cast<int64_t>(log.size()); ++j) {
      for (FailureKind failure : test::FailuresOf(log[static_cast<size_t>(j)]))
        add(Failing(failure, false, j, log), {.failAt = j, .failure = failure});
      for (PowerLoss loss : kEnds) add(Ending(loss, j, log), {.endAfter = j, .loss = loss});
    }
    return nextStarts_[key] = outcomes;
  }

  std::string family_;
  std::map<std::string, Verdict> finished_;
  std::map<std::string, std::vector<std::pair<std::string, Verdict>>> nextStarts_;
};

// The invariant that `violation` names: "invariant 1 (newest save lost)".
std::string InvariantOf(const std::string& violation) {
  const size_t begin = violation.find("invariant ");
  return violation.substr(begin, violation.find(')', begin) + 1 - begin);
}

TEST(EditSafetySweep, NoEditIsLostUnderAnyFaultOrEndOfTheModule) {
  // SELKO_SWEEP_FAMILY=<name> sweeps that family alone, for looking into it.
  const char* only = std::getenv("SELKO_SWEEP_FAMILY");
  std::vector<const EditorFamily*> families;
  for (const EditorFamily& family : test::EditorFamilies())
    if (!only || family.name == std::string(only)) families.push_back(&family);
  // Two sweepers, as CI has two cores, take the families in turn, each with its own memory of
  // what it has judged.
  Sweep sweepers[2];
  std::atomic<size_t> next{0};
  auto work = [&](Sweep& sweep) {
    for (size_t taken; (taken = next++) < families.size();) sweep.Explore(*families[taken]);
  };
  {
    std::thread second(work, std::ref(sweepers[1]));
    work(sweepers[0]);
    second.join();
  }
  Sweep sweep;
  for (Sweep& sweeper : sweepers) {
    sweep.cases += sweeper.cases;
    sweep.violations.insert(sweep.violations.end(), sweeper.violations.begin(),
                            sweeper.violations.end());
  }
  std::cout << "edit-safety sweep: " << sweep.cases << " cases, " << sweep.violations.size()
            << " violations\n";
  // SELKO_SWEEP_ALL=1 lists every violation, for sorting them by cause.
  if (std::getenv("SELKO_SWEEP_ALL"))
    for (const auto& [family, violation] : sweep.violations) std::cout << violation << "\n";
  // Each invariant that broke in each family, how often, and its first case.
  std::map<std::string, std::pair<int, std::string>> broken;
  for (const auto& [family, violation] : sweep.violations) {
    auto& [count, first] = broken[family + ", " + InvariantOf(violation)];
    if (count++ == 0) first = violation;
  }
  std::string summary;
  for (const auto& [invariant, seen] : broken)
    summary +=
        invariant + ": " + std::to_string(seen.first) + " cases, first: " + seen.second + "\n";
  EXPECT_TRUE(sweep.violations.empty()) << summary;
}

}  // namespace
}  // namespace selko
