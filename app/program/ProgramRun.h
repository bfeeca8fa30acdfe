// The unlock of a protected program: the module's own executable carries the program's
// container behind it.
#pragma once

#include "app/run/Dialog.h"
#include "cipher/PasswordKey.h"
#include "platform/Platform.h"

namespace selko {

// The OK button in program mode: takes the container out of the module's executable, which the
// form holds from the dialog's showing (HoldExecutable; nullptr when it could not be opened),
// into one private copy, checks the typed password against that copy and releases the program
// from it, runs the program and waits for it, and ends the application. A wrong password, or a
// container that cannot be read, keeps the dialog for another try.
void UnlockProgram(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey,
                   Stream* executable);

}  // namespace selko
