/*
 * Builds containers and protected programs through the real writer, and reads them back through
 * the real reader. A program is built in layers: the plain content goes to a scratch file, the
 * writer makes a container of it, and the container is appended to the stub. Intermediate files
 * are deleted once the next layer has been written.
 */
#include "support/Protected.h"

#include <gtest/gtest.h>

#include "cipher/PasswordCodec.h"
#include "formats/Container.h"
#include "formats/Payload.h"
#include "platform/TextEncoding.h"
#include "support/MemoryStream.h"

namespace selko::test {
namespace {

// The stream closes on return. It shares with no one, so a later step could not open the file
// while it lived.
void WriteBytes(FileSystem& files, const std::string& path, const std::string& bytes) {
  auto stream = files.Open(path, OpenMode::Create, ShareMode::None);
  ASSERT_TRUE(stream) << path;
  stream->Write(bytes.data(), bytes.size());
}

}  // namespace

ContainerContents ReadBack(FileSystem& files, const std::string& container) {
  ContainerContents contents;
  ContainerReader reader(files, container);
  if (reader.Failed()) {
    // The name, stored password and content stay empty here, so a refused container shows only its
    // failure text.
    contents.password = CodePage936FromUtf8(reader.FailureText());
    return contents;
  }
  contents.name = reader.Header().name;
  contents.storedPassword = reader.Header().storedPasswordAsStored;
  DecodePassword(ConfiguredKey(), reader.Header().storedPassword, contents.password);
  MemoryStream content;
  reader.CopyContent(reader.ReadContentSize(), content);
  contents.content = content.Bytes();
  return contents;
}

TPasswordKey ConfiguredKey() {
  auto key = ParsePasswordKey(SELKO_TEST_PASSWORD_KEY_HEX);
  // An ASSERT would need a void function; this one must still return a key, so a bad setting is
  // reported and a default key returned.
  EXPECT_TRUE(key.has_value());
  return key.value_or(TPasswordKey{});
}

void MakeContainer(FileSystem& files, const std::string& containerPath,
                   const std::string& storedName, const std::string& password,
                   const std::string& content, const std::string& scratch) {
  std::string stored;
  EncodePassword(ConfiguredKey(), password, stored);
  MakeContainerStoring(files, containerPath, storedName, stored, content, scratch);
}

void MakeContainerStoring(FileSystem& files, const std::string& containerPath,
                          const std::string& storedName, const std::string& storedPassword,
                          const std::string& content, const std::string& scratch) {
  WriteBytes(files, scratch, content);
  ASSERT_TRUE(WriteContainerFile(files, scratch, containerPath, storedPassword, storedName));
  files.DeleteFile(scratch);
}

void MakeProtectedProgram(FileSystem& files, const std::string& executablePath,
                          const std::string& stub, const std::string& storedName,
                          const std::string& password, const std::string& content) {
  const std::string container = executablePath + ".container";
  MakeContainer(files, container, storedName, password, content, executablePath + ".plain");
  WriteBytes(files, executablePath, stub);
  // The stub must already be on the disk, since the container is appended to it.
  ASSERT_TRUE(AppendPayload(files, container, executablePath));
  files.DeleteFile(container);
}

}  // namespace selko::test
