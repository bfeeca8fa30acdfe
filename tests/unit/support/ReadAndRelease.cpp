/*
 * Opens a container, takes the name and stored password from its header, and in extract mode hands
 * the same reader on to the release. A failure of the reader and one of the release come back in
 * the same form.
 */
#include "support/ReadAndRelease.h"

#include "app/run/Release.h"
#include "formats/Container.h"

namespace selko::test {

ReadOutcome ReadAndRelease(FileSystem& files, const std::string& containerPath,
                           const std::string& programPath, ReadMode mode,
                           const std::string& directory, std::string& storedName,
                           Progress* progress) {
  ContainerReader reader(files, containerPath);
  if (reader.Failed()) return {true, reader.FailureText(), {}};
  // Set before the mode is looked at, so both modes deliver it, and a later release failure leaves
  // it set.
  storedName = reader.Header().name;
  if (mode == ReadMode::Password) return {false, reader.Header().storedPassword, {}};
  ReleasePlace place;
  place.programPath = programPath;
  place.directory = directory;
  place.replacesEarlierDocument = true;
  const Release release = ReleaseContent(files, reader, place, progress);
  if (release.failed) return {true, release.failureText, {}};
  return {false, {}, release.document};
}

}  // namespace selko::test
