// Reading a recovery record file back, for the tests that check what a run recorded.
#pragma once

#include <optional>
#include <string>

#include "app/document/RecoveryRecord.h"

namespace selko::test {

// The record at `path`; nullopt when it cannot be read or does not parse.
inline std::optional<RecoveryRecord> ReadRecoveryRecord(FileSystem& files,
                                                        const std::string& path) {
  RecordReading reading = ReadRecordFile(files, path);
  if (reading.outcome != RecordReading::Outcome::Read) return std::nullopt;
  return std::move(reading.record);
}

}  // namespace selko::test
