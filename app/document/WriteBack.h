// Protecting a released document again: a new container of the edits, put in the place of the
// container it was released from when that is still the one released, and the edits kept under
// another name when they cannot go back. Used by the document run and by the start-up recovery.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/run/Dialog.h"
#include "cipher/PasswordKey.h"
#include "formats/Container.h"
#include "platform/Platform.h"

namespace selko {

// A document released from its container, with what protecting it again needs.
struct ReleasedDocument {
  std::string containerPath;
  // The released document's path.
  std::string path;
  // The container's stored-password text byte for byte (ContainerHeader::
  // storedPasswordAsStored), stored again as it is: the container that the edits go back into
  // keeps opening with its password whatever the password key of the module writing it.
  std::string storedPassword;
  // The container's stored name, stored again in the new container.
  std::string storedName;
  // The container's version when the document was released.
  ContainerFingerprint containerVersion;
  // The run that released it, whose replacement file the write-back uses.
  uint32_t run = 0;
  // False when the container's rights refuse its replace (a read-only file, a share that refuses
  // deletes): the new container is kept elsewhere without a try to put it in place, which would
  // leave a replacement with the container's rights beside it.
  bool containerTakesEdits = true;
};

// Where the edits of a write-back went.
struct WriteBackResult {
  enum class Outcome {
    InContainer,       // the container now holds them
    NothingToWrite,    // the document was left empty, or holds what the container holds: the
                       // container stays as it is
    Kept,              // they could not go back and are kept under `keptPath`
    ContainerChanged,  // the container changed since the release; kept under `keptPath`
    NoSpace,           // protecting them would have filled the disk; kept under `keptPath`
  } outcome;
  std::string keptPath;
};

enum class Placed { InPlace, ContainerChanged, Failed };

// Told each name that edits are about to be moved or copied to, before they go there, so that a
// run's record can name the place first: a module that ends in between is then still told of
// it at the next start. False keeps the edits from going there (the record could not name it).
using BeforeKeeping = std::function<bool(const std::string& keptPath)>;

// The password that a new container stores: one as typed, trimmed and encoded with the module's
// password key, or the stored-password text of the container that it replaces, kept byte for
// byte.
struct ContainerPassword {
  static ContainerPassword Typed(std::string password) { return {std::move(password), false}; }
  static ContainerPassword Stored(std::string storedText) { return {std::move(storedText), true}; }
  // The stored-password text for `passwordKey`.
  std::string StoredText(const TPasswordKey& passwordKey) const;

  std::string text;
  bool stored = false;
};

// True when protecting the document at `documentPath`, of `documentSize` bytes, into the
// container at `containerPath` leaves room on the disk: for its new container beside the document
// and the editor's next save of the document there, and for the new container's copy beside the
// container, each leaving what a release leaves free.
bool RoomToProtect(FileSystem& files, const std::string& documentPath,
                   const std::string& containerPath, int64_t documentSize);

// Writes a new container of the document at `document` to `containerPath` under `password`,
// storing `storedName`; otherwise as WriteContainerFile, whose errors it raises.
bool WriteDocumentContainer(FileSystem& files, const TPasswordKey& passwordKey,
                            const std::string& document, const std::string& containerPath,
                            const ContainerPassword& password, const std::string& storedName,
                            Progress* progress, ShareMode documentShare = ShareMode::None,
                            OpenMode containerMode = OpenMode::Create);

// Protects `document` again into its container, provided that the container still has the
// version of the release; the document is deleted only once its content is in the container.
// Errors while the new container is written are raised; its writing and its copy beside the
// container are one piece of work of `dialog`. A document whose new container and copy would
// leave less room than a release leaves, beside the editor's next save of it, is kept instead.
WriteBackResult ProtectAgain(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey,
                             const ReleasedDocument& document,
                             const BeforeKeeping& beforeKeeping = {});

// Puts the whole container `newContainer` in place of `containerPath`, through run `run`'s
// replacement file (ReplacementPath), flushed and read back first, when the container still has
// `releasedVersion`. The container in place is on the disk when it returns InPlace, and grants
// what the container granted before. Fails when the replacement's name is taken.
Placed PutInPlace(Platform platform, const std::string& newContainer,
                  const std::string& containerPath, const ContainerFingerprint& releasedVersion,
                  uint32_t run, Progress* progress = nullptr);

// Moves, or else copies, a file that holds the user's edits to "SelkoRecovered<n>" and
// `extension` in `directory`, the folder of the released document, which the start-up sweep
// leaves alone; that name, or nullopt when none could be had. A taken name is never touched: the
// next number is tried. The kept file is on the disk before `path` is deleted.
std::optional<std::string> KeepElsewhere(FileSystem& files, const std::string& path,
                                         const std::string& extension, const std::string& directory,
                                         const BeforeKeeping& beforeKeeping = {});

// Moves, or else copies, `source` to `target`, a name that no file has; neither touches a file
// that has the name already. The kept file is on the disk before `source` is deleted; false
// when neither could be done.
bool MoveOrCopy(FileSystem& files, const std::string& source, const std::string& target);

// A copy of the container at `containerPath`, of `version` only, under a "SelkoRecovered<n>"
// name in `directory` that no other file has; nullopt when it could not be made.
std::optional<std::string> KeepContainerCopy(FileSystem& files, const std::string& containerPath,
                                             const ContainerFingerprint& version,
                                             const std::string& directory);

// Where the edits in the released document are kept: elsewhere when possible, otherwise the
// document itself; nullopt when it is gone.
std::optional<std::string> KeepEdits(FileSystem& files, const std::string& releasedDocument,
                                     const BeforeKeeping& beforeKeeping = {});

// What became of the protection of a save noticed while an editor may still have the document.
enum class SaveProtection {
  InPlace,   // the container holds it now
  TryLater,  // it could not be read or put in place just now (held by another process, the
             // disk full, the document changing during the reading)
  Refused,   // it never will: the document is empty or gone, or the container has changed
};

struct Checkpoint {
  SaveProtection outcome;
  // The container's version when `outcome` is InPlace.
  ContainerFingerprint version;
};

// Puts what `document` holds now into its container as ProtectAgain does, provided that the
// container still has `document.containerVersion`, but keeps the document and says nothing. The
// document is read while others keep it open, and the reading counts only when the document did
// not change meanwhile. What is not put in place is left to the final write-back, which says
// what became of it. Nothing is written, and it is tried later, when there is not the room that
// ProtectAgain asks for. `progress`, when given, is told how far the new container's writing and
// its copy beside the container have got; an error that it raises ends the checkpoint, which is
// then to be tried later.
Checkpoint CheckpointDocument(Platform platform, const TPasswordKey& passwordKey,
                              const ReleasedDocument& document, Progress* progress = nullptr);

}  // namespace selko
