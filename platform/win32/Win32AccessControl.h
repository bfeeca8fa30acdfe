// Access lists and the current user's account, for the Win32 file system: the rights of the
// files that only the user may open, the owner check and the copy of an access list. Internal to
// platform/win32.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/WindowsSupport.h"

namespace selko {

// What the current user may do with a private file: everything while it is made, and once it is
// sealed everything but writing it, so that it can still be run and deleted.
constexpr DWORD kPrivateAccess = FILE_ALL_ACCESS;
constexpr DWORD kSealedAccess = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE | DELETE;

// A security descriptor whose access list has one entry, which grants the current user (the
// token's user, whatever the token's owner) `access`, with the user as the owner, also when an
// elevated process (whose default owner is the Administrators group) makes the file. The list is
// protected, so that the inheritable entries of the folder do not join it; a folder's entry
// (`handedDown`) is handed down to the files and folders made in it. Valid() is false when the
// token or the list could not be read or built.
class PrivateRights {
 public:
  explicit PrivateRights(DWORD access, bool handedDown = false);
  PrivateRights(const PrivateRights&) = delete;
  PrivateRights& operator=(const PrivateRights&) = delete;

  bool Valid() const { return valid_; }
  SECURITY_DESCRIPTOR* Descriptor() { return &descriptor_; }
  // For a creation; nullptr when the descriptor could not be made: nothing is then created.
  SECURITY_ATTRIBUTES* Attributes() { return valid_ ? &attributes_ : nullptr; }
  // Gives the open file `file` these rights; false when the system refuses.
  bool ApplyTo(HANDLE file) {
    return valid_ && ::SetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, &descriptor_);
  }

 private:
  // The user's account, as the token answers (DWORD elements keep it aligned as the system wants
  // it).
  std::vector<DWORD> user_;
  // DWORD elements keep the list aligned as the system wants it.
  std::vector<DWORD> list_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool valid_ = false;
};

// Whether the volume of an open file keeps access lists at all; FAT media, for one, do not, and
// on them no rights of a file can be set.
bool VolumeKeepsRights(HANDLE file);

// True when the owner of the file at `path` is the current user's account; false when it is
// another, or the owner or the account cannot be read.
bool IsOwnedByCurrentUser(const std::string& path);

// The current user's account in its text form ("S-1-5-21-..."); nullopt when the token cannot be
// read.
std::optional<std::string> CurrentUserSidText();

// Gives `to` the access list of `from`; false when it could not be read or given.
bool CopyAccessList(const std::string& from, const std::string& to);

}  // namespace selko
