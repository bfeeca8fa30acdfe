// The recovery record of a document run: what a later start needs to put the edits of a run
// that ended abnormally back into their container. It is a short text file in the system's
// ANSI code page, one "key=value" line after a fixed first line:
//
//   SelkoDecryption recovery record 2
//   container=D:\Docs\report.doc.zuvec   the container that the document was released from
//   size=24576                           the container's size at the release
//   check=3735928559                     its check value at the release (ContainerVersion)
//   document=TmpZuvFile.4242.doc         the released document's name, beside the record
//   kept=0                               1 when the edits stay in the released document itself
//
// Lines end in CR LF; a line feed alone is accepted. The keys stand in this order, each once.
// A path holds no line break, since the system allows none in file names. The stored name and
// password are not recorded: the container holds them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/Container.h"
#include "platform/Platform.h"

namespace selko {

struct RecoveryRecord {
  std::string containerPath;
  ContainerVersion containerVersion;
  std::string documentName;
  // Nothing could keep the edits under another name: the released document stays as the
  // user's copy, and the sweep of later starts leaves it and this record alone.
  bool editsKeptInDocument = false;
  bool operator==(const RecoveryRecord&) const = default;
};

std::string FormatRecoveryRecord(const RecoveryRecord& record);
// nullopt for a text that is not a whole record.
std::optional<RecoveryRecord> ParseRecoveryRecord(std::string_view text);

// Writes the record to `path` and flushes it to the disk; false when that fails.
bool WriteRecoveryRecord(FileSystem& files, const std::string& path, const RecoveryRecord& record);
// The record at `path`; nullopt when it cannot be read or does not parse.
std::optional<RecoveryRecord> ReadRecoveryRecord(FileSystem& files, const std::string& path);

}  // namespace selko
