// Where a document run releases its file. Beside the module, as always, unless this process
// cannot create files there itself: a standard user who starts the module from under Program
// Files is redirected by UAC virtualization into a VirtualStore that the document's application
// does not see. Such a run releases into a folder of the user's own instead, under the same
// names.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace selko {

// The per-user folder "<local application data>\Selko\", with its trailing separator; empty
// when the system names no local application data folder.
std::string PerUserReleaseDirectory(System& system);

// The module's directory when this process can create files there; otherwise the per-user
// folder, created when missing. The module's directory as well when the per-user folder cannot
// be had.
std::string ChooseReleaseDirectory(Platform platform);

// Every folder that may hold released files of earlier runs: the module's directory and the
// per-user folder.
std::vector<std::string> ReleaseDirectories(Platform platform);

}  // namespace selko
