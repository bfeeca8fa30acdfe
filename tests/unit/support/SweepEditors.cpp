#include "support/SweepEditors.h"

namespace selko::test {

const std::vector<EditorFamily>& EditorFamilies() {
  using A = EditorAct;
  // An application that the user works in for a while (longer than one that hands the document
  // on), and one that ends at once. The module looks every half second while it runs, and every
  // look is swept: the while is kept short.
  constexpr uint64_t kRuns = 8000;
  constexpr uint64_t kEndsAtOnce = 100;
  // The families whose faults the others meet as well are swept only as they go, so that the
  // whole sweep stays within minutes on two cores.
  static const std::vector<EditorFamily> families = {
      {"saves-in-place", kRuns, {{A::Save, 1000, 2}}, Depth::Full},
      {"saves-through-temporary", kRuns, {{A::SaveThroughTemporary, 1000, 2}}, Depth::Full},
      {"saves-then-session-ends", kRuns, {{A::Save, 1000, 2}, {A::SessionEnds, 2000}}, Depth::Full},
      {"closes-unsaved", kRuns, {}, Depth::Full},
      {"reads-keeping-it-open", kRuns, {{A::Hold, 0}, {A::Close, 5000}}, Depth::Wide},
      {"empties-the-document", kRuns, {{A::Empty, 1000}}, Depth::Wide},
      {"saves-many-times",
       kRuns,
       {{A::Hold, 0}, {A::Save, 1000, 2}, {A::Save, 3500, 3}, {A::Save, 6000, 4}, {A::Close, 7000}},
       Depth::Wide},
      {"keeps-owner-file",
       kRuns,
       {{A::OwnerFile, 0, 0, "~$"},
        {A::Hold, 0},
        {A::Save, 1000, 2},
        {A::Close, 7500},
        {A::DropOwnerFile, 7500, 0, "~$"}},
       Depth::Clean},
      {"saves-as-converted",
       kRuns,
       {{A::Save, 1000, 2}, {A::SaveAs, 4000, 3, ".odt"}},
       Depth::Wide},
      {"saves-as-copy", kRuns, {{A::SaveAs, 1000, 2, " - Copy.png"}}, Depth::Clean},
      {"two-runs-at-once", kRuns, {{A::Save, 1000, 2}, {A::SecondRun, 2000, 3}}, Depth::Wide},
      // A running instance that holds the document, saves twice (the module checkpoints the
      // first), and closes it.
      {"hands-to-instance-that-holds",
       kEndsAtOnce,
       {{A::Hold, 0}, {A::Save, 2000, 2}, {A::Save, 9000, 3}, {A::Close, 12000}},
       Depth::Clean},
      // A running instance that saves by renaming the document to a backup, moving the new file
      // in and deleting the backup, a step at a time while the module looks.
      {"replaces-with-backup",
       kEndsAtOnce,
       {{A::TitleShows, 0},
        {A::RenameToBackup, 2000},
        {A::MoveInNew, 2400, 2},
        {A::DeleteBackup, 2800},
        {A::RenameToBackup, 8000},
        {A::MoveInNew, 8400, 3},
        {A::DeleteBackup, 8800},
        {A::TitleGone, 11000}},
       Depth::Clean},
      // A sync client puts another computer's version in the container's place after the first
      // save was checkpointed; the editor saves again.
      {"sync-client-replaces-container",
       kEndsAtOnce,
       {{A::Hold, 0},
        {A::Save, 2000, 2},
        {A::SyncReplaces, 7000, 3},
        {A::Save, 9000, 4},
        {A::Close, 12000}},
       Depth::Wide},
      // The user ends the module while the editor goes on and saves again.
      {"outlives-the-module",
       kRuns,
       {{A::Save, 1000, 2}, {A::ModuleEnded, 2000}, {A::Save, 3000, 3}},
       Depth::Wide},
      // A running instance that saves again while the module reads the first save.
      {"saves-during-checkpoint",
       kEndsAtOnce,
       {{A::Hold, 0}, {A::Save, 2000, 2}, {A::Save, 3000, 3, "", true}, {A::Close, 12000}},
       Depth::Wide},
      // The sync client replaces the container after the only save was checkpointed.
      {"sync-client-replaces-checkpoint",
       kEndsAtOnce,
       {{A::Hold, 0}, {A::Save, 2000, 2}, {A::SyncReplaces, 7000, 3}, {A::Close, 9000}},
       Depth::Wide},
      // A running instance that saves once more as it closes, after its window has gone.
      {"saves-as-it-closes",
       kEndsAtOnce,
       {{A::TitleShows, 0}, {A::Save, 2000, 2}, {A::TitleGone, 5000}, {A::Save, 10000, 3}},
       Depth::Wide},
      // A running instance whose only sign is its window title: it shows another tab for longer
      // than the module's wait, then the document again, and saves once more.
      {"hands-to-instance-showing-title",
       kEndsAtOnce,
       {{A::TitleShows, 0},
        {A::Save, 2000, 2},
        {A::TitleOther, 6000},
        {A::TitleShows, 16000},
        {A::Save, 17000, 3},
        {A::TitleGone, 20000}},
       Depth::Clean},
      {"crashes-leaving-owner-file",
       kRuns,
       {{A::OwnerFile, 0, 0, ".~lock."}, {A::Hold, 0}, {A::Save, 1000, 2}, {A::Close, 50000}},
       Depth::Clean},
      {"finds-stale-owner-file", kRuns, {{A::Save, 1000, 2}}, Depth::Clean, true},
      // A start that gives no process: an instance that shows the document in its title, saves
      // twice and closes its window.
      {"starts-without-a-process",
       kRuns,
       {{A::TitleShows, 0}, {A::Save, 2000, 2}, {A::Save, 9000, 3}, {A::TitleGone, 12000}},
       Depth::Clean,
       false,
       true},
  };
  return families;
}

}  // namespace selko::test
