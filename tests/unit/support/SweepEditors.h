// The editors of the edit-safety sweep: each a small script of what a real editor does to the
// released document, its folder, its windows and the container, at times counted from its start.
// What falls within the started application's run happens while the module waits for it; what
// comes later happens during the module's pauses, and after the module has ended, as another
// process would go on regardless.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace selko::test {

// One thing that an editor, the user or another party does.
struct EditorAct {
  enum Kind {
    Hold,                  // opens the document and keeps it open for writing, letting others read
    Close,                 // lets every file go
    Save,                  // writes version `version` into the document in place
    SaveThroughTemporary,  // writes it to a temporary file and moves that over the document
    RenameToBackup,        // renames the document to its backup
    MoveInNew,      // writes version `version` to a temporary file, moved to the document's name
    DeleteBackup,   // deletes the backup
    SaveAs,         // writes version `version` beside the document, its name's stem + `suffix`
    Empty,          // saves the document empty
    OwnerFile,      // makes the owner file in the style `suffix` ("~$" or ".~lock.")
    DropOwnerFile,  // deletes it
    TitleShows,     // a window title shows the document's name
    TitleOther,     // that window shows another tab
    TitleGone,      // that window closes
    SyncReplaces,   // another party replaces the container with one of version `version`
    SecondRun,      // the user opens the container again: a second run, whose editor saves
                    // version `version` in place
    SessionEnds,    // the user logs off: the module is told and then ended
    ModuleEnded,    // the user ends the module (a task manager) while the editor goes on; what
                    // the editor does next comes during the next start of the module
  } kind;
  uint64_t at;
  int version = 0;
  const char* suffix = "";
  // Once due, the act waits for the module's next measuring of the document, and comes right
  // after it: in the middle of the module's reading.
  bool duringReading = false;
};

// How much of the cross product of faults a family is swept through.
enum class Depth {
  Full,   // every failure of every operation, once and standing, then the next starts; then
          // also the run killed after each later operation; every end after every operation
  Wide,   // every failure of every operation, once and standing, and every end after every
          // operation, each followed by the next starts
  Clean,  // the run as it goes, followed by the next starts
};

struct EditorFamily {
  const char* name;
  // How long the started application runs, in milliseconds: an application that ends at once
  // has handed the document to an instance that was already running.
  uint64_t runsFor;
  std::vector<EditorAct> acts;
  Depth depth;
  // An owner file of an earlier run's crashed editor lies beside the document before the release.
  bool staleOwnerFile = false;
  // The start gives no process to wait for (the shell's hand-over by DDE or to a handler of the
  // system's own): the editor's signs alone tell when it is done.
  bool givesNoProcess = false;
};

// Every family that the sweep runs.
const std::vector<EditorFamily>& EditorFamilies();

}  // namespace selko::test
