// Names that keep the released documents of two runs apart. A document run releases its file as
// "TmpZuvFile.<run>" plus the document's extension, where the run number is its process id
// unless files of an earlier run with that number remain, so that the start-up sweep
// ("TmpZuvFile.*") still finds it once the run is over. It holds a marker named after the run
// while it lives, so that the sweep of another start leaves its files alone, and keeps beside
// the document a recovery record ("TmpZuvFile.<run>.recovery.ini"), from which a later start
// puts the edits of a run that ended abnormally back into their container.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace selko {

// The name under which a document is released beside the module, followed by its extension. A
// run that must keep its file apart from other runs' adds a dot and its run number
// (RunDocumentName); the start-up sweep removes every "TmpZuvFile.*".
inline constexpr std::string_view kReleasedDocumentName = "TmpZuvFile";

// The executable path with its extension (dot included) cut off and "zuv" appended:
// C:\Tools\Editor.exe gives C:\Tools\Editorzuv.
std::string PayloadPath(std::string_view exePath);

// Where a program released from `containerPath` is written: the same path followed by "e".
std::string ProgramTarget(std::string_view containerPath);

// A run writes its document as "TmpZuvFile.<run><extension>.releasing" and gives it its name
// only once it is whole and on the disk: such a file holds no edits, since nothing ever opened
// it, and a later start may delete it.
inline constexpr std::string_view kReleasingSuffix = ".releasing";

std::string RunDocumentName(uint32_t run);
std::string RunMarkerName(uint32_t run);
std::string RunRecordName(uint32_t run);
// Where the write-back of run `run` puts the new container beside `containerPath` before it puts
// it in the container's place in one step, so that the container is never seen half written:
// "<container>.<run>.zuvtmp". Each run has its own, so that no run takes another's for its own;
// every such file ends in ".zuvtmp", as the single one of earlier versions did.
std::string ReplacementPath(const std::string& containerPath, uint32_t run);
// The name that a run's probe of whether its container can be replaced (FileSystem::
// ProbeReplace) gives the file that it makes beside the container for a moment:
// "<container>.<run>.zuvprobe".
std::string ReplaceProbePath(const std::string& containerPath, uint32_t run);
// Edits, and previous versions of containers, that could not go back are kept under this name
// and a number in the released document's folder, where the start-up sweep leaves them alone.
inline constexpr char kRecoveredBaseName[] = "SelkoRecovered";
// The marker that a run holds while it checks and replaces the container `containerPath`, so
// that two runs of one container put their edits back one after the other, also from the user's
// other sessions and through other paths to the same file. Named after the container's identity
// when it can be read, otherwise after the lower-cased path, since the system compares paths
// without regard to case.
std::string WriteBackMarkerName(FileSystem& files, const std::string& containerPath);
// The run number in a file name of a run ("TmpZuvFile.4242.doc", "TmpZuvFile.4242.recovery.ini",
// "TmpZuvFile.4242.doc.zuvec"), also of one that an editor saved beside the run's document
// under another name ("TmpZuvFile.4242.odt", "TmpZuvFile.4242 - Copy.png"); nullopt for other
// names.
std::optional<uint32_t> RunOfReleasedName(const std::string& name);
// True when `name` can be the released document of run `run`: the run's document name followed
// by an extension that names no other file.
bool IsRunDocumentName(const std::string& name, uint32_t run);

}  // namespace selko
