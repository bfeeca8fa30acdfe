// Where a document run releases its file, keeps its recovery record and keeps edits that cannot
// go back: a folder of the user's own, "<local application data>\Selko\", which only the current
// user may open. Folders beside the module (made under C:\, shared program folders, FAT media,
// network shares) may let other users read the plain document, change it, or plant files under
// the names the module gives its files. Earlier versions released beside the module, where the
// start-up sweep still removes what they left.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace selko {

// The per-user folder "<local application data>\Selko\", with its trailing separator; empty
// when the system names no local application data folder.
std::string PerUserReleaseDirectory(Session& session);

// The per-user folder, made when missing, only the current user may open it. Empty when the
// system names no local application data folder or the folder cannot be had: a run then
// releases nothing rather than fall back to a folder that others may reach.
std::string ChooseReleaseDirectory(Platform platform);

// Every folder that may hold released files of earlier runs: the module's directory and the
// per-user folder.
std::vector<std::string> ReleaseDirectories(Platform platform);

}  // namespace selko
