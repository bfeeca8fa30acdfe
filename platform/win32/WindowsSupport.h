// The one home of the system headers for the Windows code: every Windows source includes this
// header instead of <windows.h>, so that all of them see the same declarations.
//
// The build defines UNICODE, WIN32_LEAN_AND_MEAN, NOMINMAX and the target version for every
// Windows target.
#pragma once

#include <windows.h>
// These need the types that <windows.h> declares.
#include <commctrl.h>
#include <objbase.h>
#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <urlmon.h>

// <windows.h> maps these names to its own functions: DeleteFile to DeleteFileW and the like,
// RotateLeft32 to _rotl. The project's own declarations carry the plain names, and a class that
// is declared once with and once without the mapping is two different classes.
#undef CopyFile
#undef CreateDirectory
#undef DeleteFile
#undef ReplaceFile
#undef RotateLeft32
#undef RotateRight32
