// Builds protected files for the flows' tests: containers made by the real writer, and
// protected programs made of a stub, a container and the tail.
#pragma once

#include <string>

#include "cipher/PasswordKey.h"
#include "platform/Platform.h"

namespace selko::test {

// The key that the build configured, as the tests compile it in.
TPasswordKey ConfiguredKey();

// Writes a container of `content` to `containerPath`, storing `storedName` and the encoding of
// `password` under the configured key. `scratch` is a free path for the plain file.
void MakeContainer(FileSystem& files, const std::string& containerPath,
                   const std::string& storedName, const std::string& password,
                   const std::string& content, const std::string& scratch);

// Writes a container as above that stores `storedPassword` as its stored-password text, as it
// is.
void MakeContainerStoring(FileSystem& files, const std::string& containerPath,
                          const std::string& storedName, const std::string& storedPassword,
                          const std::string& content, const std::string& scratch);

// Writes `stub` to `executablePath` and appends a container made as above.
void MakeProtectedProgram(FileSystem& files, const std::string& executablePath,
                          const std::string& stub, const std::string& storedName,
                          const std::string& password, const std::string& content);

// What a container holds, read as the module reads it.
struct ContainerContents {
  std::string name, password, content;
  // The stored-password text byte for byte.
  std::string storedPassword;
};

// Reads `container` as the module reads it: the stored name, the password decoded under the
// configured key, and the content. A container that the reader refuses gives its failure text,
// in code page 936, in place of the password.
ContainerContents ReadBack(FileSystem& files, const std::string& container);

}  // namespace selko::test
