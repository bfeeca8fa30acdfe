// Protecting a plain file: a document becomes a container beside it, a program is replaced in
// place by a copy of this module carrying the program's container.
#pragma once

#include <string>

#include "app/run/Dialog.h"
#include "cipher/PasswordKey.h"
#include "platform/Platform.h"

namespace selko {

// Protects the file at `path` under `password`, storing `storedFileName` as the container's
// name, or the path when it is empty. False when the file was not protected; errors while the
// container is written are raised once the clean-up has run. The container's progress is one
// piece of work of `dialog`.
bool ProtectFile(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey,
                 const std::string& path, const std::string& password,
                 const std::string& storedFileName);

}  // namespace selko
