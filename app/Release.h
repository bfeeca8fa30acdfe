// Where the content of a container goes when it is released, and the release itself. A program
// goes to the path its caller names; a document goes into the release folder under a name of
// the module's own, followed by the stored name's extension.
#pragma once

#include <memory>
#include <string>

#include "app/RunFiles.h"
#include "formats/Container.h"
#include "formats/Progress.h"
#include "platform/Platform.h"

namespace selko {

struct ReleasePlace {
  // Where a program (a stored name with a program extension) is written.
  std::string programPath;
  // The folder, with its trailing separator, where a document is written.
  std::string directory;
  // The name under which a document is written, before its extension; a run that must not share
  // its file with another run passes a name of its own that still begins with
  // kReleasedDocumentName and a dot.
  std::string documentName{kReleasedDocumentName};
  // Follows the extension in the document's file name: a run that moves the document to its
  // name only once it is whole writes it under a name of its own first.
  std::string documentSuffix;
  // A document that an earlier reading released under the same name is deleted first, as a
  // reading of the container replaces the previous one's document; the new file is still made
  // afresh.
  bool replacesEarlierDocument = false;
};

struct Release {
  // True when `failureText` is one of the reader's failure texts.
  bool failed = false;
  std::string failureText;
  // The path of the released document; empty when the content went to the program path.
  std::string document;
  // A released program's stream, still open, shared with readers only.
  std::unique_ptr<Stream> program;
  // The content does not fit the free space where it was to go; `failureText` then says so in
  // the words the user is shown.
  bool noSpace = false;
};

// Releases the content of the container that `reader` has read the header of. A program is
// written to a new file that only the current user may open (OpenMode::CreatePrivate), shared
// with readers only; a document to such a file shared with no one. A file that has the name
// already (a leftover, a planted file or link) fails the release like an output that cannot be
// created. An
// extension that could name another file (see IsSafeFileNameSuffix) is refused like an output
// that cannot be created, with its failure text. Errors of the content are raised as
// ContainerReader raises them, the content size below 1 only once the output was created; the
// output then keeps what was written. A content larger than the free space of the output's
// volume, as far as the system tells it, is refused before anything is written: a container can
// declare any size, and its content would fill the disk. A released document is flushed to the
// disk before it is returned (a failure is raised as Stream::Flush raises it).
// `progress`, when given, is told how far the content has got.
Release ReleaseContent(FileSystem& files, ContainerReader& reader, const ReleasePlace& place,
                       Progress* progress = nullptr);

}  // namespace selko
