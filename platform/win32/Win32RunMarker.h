// Run markers on Windows: named mutexes that only the current user may open. Internal to
// platform/win32.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"

namespace selko {

// The system-wide name of the marker `name` for the current user: "Global\", so that runs in the
// user's other sessions (another logon, a remote desktop) see it, and the user's account (its
// SID) before `name`, so that another user's runs never meet it. nullopt when the account cannot
// be read or `name` is not UTF-8.
std::optional<std::wstring> MarkerObjectName(const std::string& name);

// Claims the marker `name`: a mutex made with an access list for the current user alone. nullptr
// when a run of this user holds it, and also when the name is taken by an object that the user
// did not make (it refuses the user, or its owner is another account): another user's object is
// never taken as a marker of this user's, held or free.
std::unique_ptr<RunMarker> ClaimWin32RunMarker(const std::string& name);

}  // namespace selko
