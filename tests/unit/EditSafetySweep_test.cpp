// The edit-safety sweep: the unlock of a document, run through TPasswordForm's handlers on an
// in-memory disk, with every operation of the run made to fail in every way it can fail, or the
// module ended (killed, or the power lost) after it. Each such run is followed by the next start
// of the module: as it goes, and with each of its own operations failing, or ending it, followed
// by another start.
// After each case the disk must hold the user's last saved edits where the user can find them,
// a whole container, no plain text that the user was not told about, and every file that the
// module did not make as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/PasswordForm.h"
#include "base/PathRules.h"
#include "formats/Container.h"
#include "formats/ZlibStream.h"
#include "support/FakePlatform.h"
#include "support/MemoryStream.h"
#include "support/Protected.h"
#include "support/SweepFileSystem.h"
#include "support/SweepSystem.h"

namespace selko {
namespace {

using test::Disk;
using test::FailureKind;
using test::FaultPlan;
using test::OpKind;
using test::PowerLoss;

constexpr char kModule[] = "C:\\module\\SelkoDecryption.exe";
constexpr char kLocalAppData[] = "C:\\Users\\li\\AppData\\Local";
constexpr char kContainer[] = "C:\\docs\\report.doc.zuvec";
constexpr char kPassword[] = "pw";
// Both versions of the document carry this mark, so that any file holding the text of either, or
// a piece of it, is found.
constexpr char kPlainMark[] = "REPORT-TEXT";
const std::string kOriginal = "REPORT-TEXT v1: the report as it was protected\r\n";
const std::string kEdited = "REPORT-TEXT v2: the report as the user saved it in the editor\r\n";

constexpr uint32_t kDocumentRun = 4242;
constexpr uint32_t kNextStart = 5151;
constexpr uint32_t kLastStart = 6161;
// The test itself, when it seeds or reads the disk.
constexpr uint32_t kOnlooker = 1;

// Files that the module did not make: each must stay as it is.
const std::pair<const char*, const char*> kBystanders[] = {
    {kModule, "MZ the module itself"},
    {"C:\\docs\\notes.txt", "the user's own notes"},
    {"C:\\docs\\report.doc", "an unprotected file of the same name"},
    {"C:\\Users\\li\\AppData\\Local\\Selko\\SelkoRecovered1.doc",
     "edits that an earlier run kept, as it told the user"},
    {"C:\\Users\\li\\AppData\\Local\\Selko\\selkorecovered2.ZUVEC",
     "a container that an earlier run kept"},
    {"C:\\module\\readme.txt", "installed beside the module"},
};

// What the editor does with the document that it was started with.
enum class Editor {
  SavesInPlace,           // rewrites the document's bytes
  SavesThroughTemporary,  // writes a new file and moves it over the document
  SavesThenSessionEnds,   // saves in place; then the user logs off and the module is ended
  ClosesUnsaved,          // the user reads the document and saves nothing
};

const char* NameOf(Editor editor) {
  static const char* const names[] = {"saves-in-place", "saves-through-temporary",
                                      "saves-then-session-ends", "closes-unsaved"};
  return names[static_cast<size_t>(editor)];
}

constexpr PowerLoss kEnds[] = {PowerLoss::None, PowerLoss::Truncated, PowerLoss::Torn,
                               PowerLoss::Unjournaled};

// The disk as the user left it: the container of the original, and files of others. Made once.
const Disk& SeededDisk() {
  static const Disk seeded = [] {
    Disk disk;
    for (const char* folder :
         {"C:", "C:\\docs", "C:\\module", "C:\\Users", "C:\\Users\\li", "C:\\Users\\li\\AppData",
          kLocalAppData, "C:\\Users\\li\\AppData\\Local\\Selko"})
      disk.AddDirectory(folder);
    for (const auto& [path, bytes] : kBystanders) disk.Put(path, bytes);
    test::Process seeding(disk, kOnlooker, {});
    test::SweepFileSystem files(disk, seeding);
    test::MakeContainer(files, kContainer, "C:\\Work\\report.doc", kPassword, kOriginal,
                        "C:\\docs\\plain");
    disk.Journal();
    return disk;
  }();
  return seeded;
}

// What the runs so far have left: the disk, what the user was told, whether the editor saved the
// edits, and what the container held after each run.
struct Story {
  // A story begins on the disk as the user left it: the container, and files of others.
  Story() : disk(SeededDisk()) {}
  Disk disk;
  std::vector<std::string> told;
  bool editSaved = false;
  std::vector<std::string> containerAfterRuns;
};

std::string OpAt(int64_t index, const std::vector<OpKind>& log) {
  return "op #" + std::to_string(index) + " (" + test::NameOf(log[static_cast<size_t>(index)]) +
         ")";
}

std::string Failing(FailureKind failure, int64_t index, const std::vector<OpKind>& log) {
  return OpAt(index, log) + " fails: " + test::NameOf(failure);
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

// What `path` holds on `disk`, as far as the invariants care: "plain v1", "plain v2",
// "container of v1", "container of v2", "container of something else" (a whole container of
// other bytes), "damaged plain text" (a piece of either version), "other" or "missing".
std::string WhatIsIn(Disk& disk, const std::string& path) {
  const std::optional<std::string> bytes = disk.Get(path);
  if (!bytes) return "missing";
  std::optional<std::string> content = ContentOfContainer(*bytes);
  if (content) {
    // The module's own reader must agree that the container is whole.
    test::Process inspector(disk, kOnlooker, {});
    test::SweepFileSystem files(disk, inspector);
    if (!IsCompleteContainer(files, path)) content.reset();
  }
  const std::string& text = content ? *content : *bytes;
  const std::string form = content ? "container of " : "plain ";
  if (text == kOriginal) return form + "v1";
  if (text == kEdited) return form + "v2";
  if (content) return "container of something else";
  return text.find(kPlainMark) != std::string::npos ? "damaged plain text" : "other";
}

// True when a message that the user saw names `path`.
bool Told(const Story& story, const std::string& path) {
  for (const std::string& message : story.told) {
    for (size_t at = message.find(path); at != std::string::npos; at = message.find(path, at + 1)) {
      const size_t end = at + path.size();
      const char next = end < message.size() ? message[end] : '\0';
      if (!std::isalnum(static_cast<unsigned char>(next)) && next != '.') return true;
    }
  }
  return false;
}

// The editor, started with `commandLine`, does what `editor` says with the document.
void Edit(Story& story, const std::string& commandLine, Editor editor) {
  const size_t open = commandLine.find('"');
  const size_t close = commandLine.find('"', open + 1);
  if (open == std::string::npos || close == std::string::npos) return;
  const std::string document = commandLine.substr(open + 1, close - open - 1);
  bool saved = false;
  if (editor == Editor::SavesThroughTemporary)
    saved =
        story.disk.SaveThroughTemporary(document, DirectoryOf(document) + "~WRL0001.tmp", kEdited);
  if (editor == Editor::SavesInPlace || editor == Editor::SavesThenSessionEnds)
    saved = story.disk.SaveInPlace(document, kEdited);
  story.editSaved = story.editSaved || saved;
}

// Runs the module once as process `id` on the story's disk, following `plan`: the unlock of the
// container with `editor` as the document's application, or without an editor a start without a
// document. Returns the kinds of the operations that it made, by index.
std::vector<OpKind> RunModule(Story& story, uint32_t id, std::optional<Editor> editor,
                              FaultPlan plan) {
  test::Process process(story.disk, id, plan);
  test::SweepFileSystem files(story.disk, process);
  test::FakeSystem fake;
  fake.executablePath = kModule;
  fake.localAppData = kLocalAppData;
  fake.commandLine = editor ? std::string("m.exe \"") + kContainer + "\"" : "m.exe";
  fake.systemPrograms = {{"editor.exe", "C:\\Windows\\system32\\editor.exe"}};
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
  {
    TPasswordForm form(Platform{files, registry, system, fake, system}, dialog,
                       test::ConfiguredKey());
    fake.onStart = [&](const std::string& commandLine) {
      Edit(story, commandLine, *editor);
      if (editor == Editor::SavesThenSessionEnds) {
        form.EndSession();
        process.End(PowerLoss::None);
      }
      return true;
    };
    // The window shows what escapes a handler in the application's error box.
    try {
      form.FormShow();
      if (editor && !process.Ended() && !dialog.Saw("terminate")) form.OKButtonClick();
    } catch (const std::exception& fault) {
      dialog.ShowFault(fault.what());
    }
  }
  if (!process.Ended()) tell();
  story.containerAfterRuns.push_back(WhatIsIn(story.disk, kContainer));
  return process.Log();
}

// What each file on the disk holds, by path as created (WhatIsIn).
using Holdings = std::map<std::string, std::string>;

// Invariant 1: the last saved edits are in the container, or in a file that the user was told
// about; the original stays only when the edits were never saved or were kept elsewhere.
std::optional<std::string> EditsAreKept(const Story& story, const Holdings& holdings) {
  const std::string container = story.containerAfterRuns.back();
  if (!story.editSaved || container == "container of v2") return {};
  std::string untold;
  for (const auto& [path, holds] : holdings) {
    if (!holds.ends_with(" v2")) continue;
    if (Told(story, path)) return {};
    untold += " " + path;
  }
  return "invariant 1 (saved edits lost): container holds " + container +
         (untold.empty() ? ", v2 is nowhere" : ", v2 only in untold" + untold);
}

// Invariant 2: after every run the container is whole, the old one or the new one, and the
// original never comes back over edits that were in it.
std::optional<std::string> ContainerIsWhole(const Story& story) {
  bool hadEdits = false;
  for (size_t run = 0; run < story.containerAfterRuns.size(); ++run) {
    const std::string& holds = story.containerAfterRuns[run];
    if (holds != "container of v1" && holds != "container of v2")
      return "invariant 2 (container neither the old nor the new one): after run " +
             std::to_string(run + 1) + " it is " + holds;
    if (hadEdits && holds == "container of v1")
      return "invariant 2 (original back over the edits) after run " + std::to_string(run + 1);
    hadEdits = hadEdits || holds == "container of v2";
  }
  return {};
}

// Invariant 3: no plain text of the document is left, except in a file that the user was told
// about.
std::optional<std::string> NoPlainTextLeft(const Story& story, const Holdings& holdings) {
  for (const auto& [path, bytes] : story.disk.Files()) {
    const std::string& holds = holdings.at(path);
    if (bytes.find(kPlainMark) == std::string::npos || holds.starts_with("container of") ||
        Told(story, path))
      continue;
    return "invariant 3 (plain text left): " + path + " holds " + holds;
  }
  return {};
}

// Invariant 4: every file that the module did not make is as it was.
std::optional<std::string> BystandersUntouched(const Story& story) {
  for (const auto& [path, bytes] : kBystanders)
    if (story.disk.Get(path) != std::optional<std::string>(bytes))
      return std::string("invariant 4 (file of another deleted or overwritten): ") + path;
  return {};
}

using Verdict = std::vector<std::string>;

Verdict Judge(Story& story) {
  Holdings holdings;
  for (const auto& [path, bytes] : story.disk.Files()) holdings[path] = WhatIsIn(story.disk, path);
  Verdict verdict;
  for (auto broken : {EditsAreKept(story, holdings), ContainerIsWhole(story),
                      NoPlainTextLeft(story, holdings), BystandersUntouched(story)})
    if (broken) verdict.push_back(*broken);
  return verdict;
}

std::string Fingerprint(const Story& story) {
  std::string text = story.disk.Fingerprint();
  for (const std::string& message : story.told) text += message + '\n';
  text += story.editSaved ? "saved\n" : "unsaved\n";
  for (const std::string& holds : story.containerAfterRuns) text += holds + '\n';
  return text;
}

class Sweep {
 public:
  int64_t cases = 0;
  std::vector<std::string> violations;

  void Explore(Editor editor) {
    Story clean;
    const std::vector<OpKind> log = RunModule(clean, kDocumentRun, editor, {});
    const std::string scenario = std::string(NameOf(editor)) + ": ";

    for (int64_t k = 0; k < static_cast<int64_t>(log.size()); ++k) {
      for (FailureKind failure : test::FailuresOf(log[static_cast<size_t>(k)])) {
        Story story;
        const std::vector<OpKind> failedLog =
            RunModule(story, kDocumentRun, editor, {.failAt = k, .failure = failure});
        const std::string failing = scenario + Failing(failure, k, log);
        RecordNextStarts(failing, story);
        // The run that met the failure is killed on its way through what follows it.
        for (int64_t j = k + 1; j < static_cast<int64_t>(failedLog.size()); ++j) {
          Story killed;
          RunModule(killed, kDocumentRun, editor,
                    {.failAt = k, .failure = failure, .endAfter = j, .loss = PowerLoss::None});
          Record(failing + ", then " + Ending(PowerLoss::None, j, failedLog) + "; next start",
                 Finish(killed, kNextStart));
        }
      }
      for (PowerLoss loss : kEnds) {
        Story story;
        RunModule(story, kDocumentRun, editor, {.endAfter = k, .loss = loss});
        RecordNextStarts(scenario + Ending(loss, k, log), story);
      }
    }
  }

 private:
  void Record(const std::string& description, const Verdict& verdict) {
    ++cases;
    for (const std::string& broken : verdict) violations.push_back(description + ": " + broken);
  }
  void RecordNextStarts(const std::string& description, const Story& story) {
    for (const auto& [next, verdict] : NextStarts(story))
      Record(description + "; " + next, verdict);
  }

  // Starts the module as process `id` after `story` and judges what is left.
  Verdict Finish(Story story, uint32_t id) {
    const std::string key = std::to_string(id) + Fingerprint(story);
    auto known = finished_.find(key);
    if (known != finished_.end()) return known->second;
    RunModule(story, id, std::nullopt, {});
    return finished_[key] = Judge(story);
  }

  // What follows a document run: the next start as it goes; the next start with each of its
  // operations failing in each way, or ended after each of them, followed by another start.
  std::vector<std::pair<std::string, Verdict>> NextStarts(const Story& story) {
    const std::string key = Fingerprint(story);
    auto known = nextStarts_.find(key);
    if (known != nextStarts_.end()) return known->second;
    std::vector<std::pair<std::string, Verdict>> outcomes;
    Story whole = story;
    const std::vector<OpKind> log = RunModule(whole, kNextStart, std::nullopt, {});
    outcomes.emplace_back("next start", Judge(whole));
    auto add = [&](const std::string& how, FaultPlan plan) {
      Story next = story;
      RunModule(next, kNextStart, std::nullopt, plan);
      outcomes.emplace_back("next start " + how + "; last start", Finish(next, kLastStart));
    };
    for (int64_t j = 0; j < static_cast<int64_t>(log.size()); ++j) {
      for (FailureKind failure : test::FailuresOf(log[static_cast<size_t>(j)]))
        add(Failing(failure, j, log), {.failAt = j, .failure = failure});
      for (PowerLoss loss : kEnds) add(Ending(loss, j, log), {.endAfter = j, .loss = loss});
    }
    return nextStarts_[key] = outcomes;
  }

  std::map<std::string, Verdict> finished_;
  std::map<std::string, std::vector<std::pair<std::string, Verdict>>> nextStarts_;
};

// The invariant that `violation` names: "invariant 1 (saved edits lost)".
std::string InvariantOf(const std::string& violation) {
  const size_t begin = violation.find("invariant ");
  return violation.substr(begin, violation.find(')', begin) + 1 - begin);
}

TEST(EditSafetySweep, NoEditIsLostUnderAnyFaultOrEndOfTheModule) {
  Sweep sweep;
  for (Editor editor : {Editor::SavesInPlace, Editor::SavesThroughTemporary,
                        Editor::SavesThenSessionEnds, Editor::ClosesUnsaved})
    sweep.Explore(editor);
  std::cout << "edit-safety sweep: " << sweep.cases << " cases, " << sweep.violations.size()
            << " violations\n";
  // SELKO_SWEEP_ALL=1 lists every violation, for sorting them by cause.
  if (std::getenv("SELKO_SWEEP_ALL"))
    for (const std::string& violation : sweep.violations) std::cout << violation << "\n";
  // Each invariant that broke, how often, and its first case.
  std::map<std::string, std::pair<int, std::string>> broken;
  for (const std::string& violation : sweep.violations) {
    auto& [count, first] = broken[InvariantOf(violation)];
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
