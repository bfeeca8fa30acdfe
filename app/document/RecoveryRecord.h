// The recovery record of a document run: what a later start needs to put the edits of a run
// that ended abnormally back into their container. It is a short text file in the system's
// ANSI code page, one "key=value" line after a fixed first line:
//
//   SelkoDecryption recovery record 4
//   container=D:\Docs\report.doc.zuvec   the container that the document was released from,
//                                        on a drive or a share
//   size=24576                           the container's size at the release
//   check=3735928559                     its check value at the release (ContainerFingerprint)
//   document=TmpZuvFile.4242.doc         the released document's name, beside the record
//   written=24600 1234567                the version of the new container that the run wrote,
//                                        set before it goes in the container's place; empty
//                                        while the run has written none
//   kept=0                               1 when the edits stay in the released document itself
//   notice=D:\Sel\SelkoRecovered1.doc    where the edits are being kept, set before they are
//                                        moved there; empty otherwise
//   away=0                               1 once a start has told the user that the container
//                                        could not be reached and where the edits wait
//
// Lines end in CR LF; a line feed alone is accepted. The keys stand in this order, each once.
// A path holds no line break, since the system allows none in file names. The stored name and
// password are not recorded: the container holds them. Records of the earlier formats ("record
// 3": no "away" line; "record 2": no "written", "notice" and "away" lines) are still read, so
// that the edits of a run of an earlier module survive an update.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/Container.h"
#include "platform/Platform.h"

namespace selko {

struct RecoveryRecord {
  std::string containerPath;
  ContainerFingerprint containerVersion;
  std::string documentName;
  // Nothing could keep the edits under another name: the released document stays as the
  // user's copy, and the sweep of later starts leaves it and this record alone.
  bool editsKeptInDocument = false;
  // Only a file of exactly this version is this run's new container: a later start puts no
  // other in the container's place.
  std::optional<ContainerFingerprint> written;
  // Where the edits are being moved; a start that finds the record with the edits there shows
  // the notice before it deletes the record.
  std::string noticePath;
  // A start told the user that the container could not be reached (a share or a drive that is
  // away) and where the edits wait for it: later starts do not tell it again.
  bool awayTold = false;
  bool operator==(const RecoveryRecord&) const = default;
};

std::string FormatRecoveryRecord(const RecoveryRecord& record);
// nullopt for a text that is not a whole record.
std::optional<RecoveryRecord> ParseRecoveryRecord(std::string_view text);

// Writes the record to `path` and flushes it to the disk; false when that fails. The record is
// a file that only the current user may open.
bool WriteRecoveryRecord(FileSystem& files, const std::string& path, const RecoveryRecord& record);
// Records in `record` and in the file `path` that the run has written the new container
// `written`, before it puts that container in place; false when the record could not be written,
// and the new container must then not go in place.
bool RecordWriteBack(FileSystem& files, const std::string& path, RecoveryRecord& record,
                     const ContainerFingerprint& written);

// What reading a record found.
struct RecordReading {
  enum class Outcome {
    Read,        // `record` holds the record
    Unreadable,  // the file could not be opened or read now: judged at a later start
    NoRecord,    // the whole file was read, and it is not a record
  } outcome;
  RecoveryRecord record;
};
RecordReading ReadRecordFile(FileSystem& files, const std::string& path);
// True when a start may act on the record file at `path`: it lies in `perUserDirectory` (the
// folder that only the user reaches), the user owns it, and it carries no mark of the web. A
// record anywhere else (beside a downloaded protected program, say) may have been written by
// anyone, and nothing is done with it.
bool IsTrustedRecordFile(FileSystem& files, const std::string& perUserDirectory,
                         const std::string& path);
// True when `record`, read from a file in `directory`, names only places that a run of this
// module writes: its container by a full path on a drive (a local or a mapped one) or on a share,
// as a run is given it, and the place where edits are kept, when named, in `directory`. The
// record is trusted for what it names because only the user's own runs write it
// (IsTrustedRecordFile); a device path or a path relative to a folder, which no run records,
// names no container.
bool NamesOwnPlaces(FileSystem& files, const std::string& directory, const RecoveryRecord& record);

}  // namespace selko
