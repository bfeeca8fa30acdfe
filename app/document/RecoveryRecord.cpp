#include "app/document/RecoveryRecord.h"

#include <charconv>
#include <span>
#include <vector>

#include "base/AsciiText.h"
#include "base/Error.h"
#include "base/PathRules.h"

namespace selko {
namespace {

enum Key { kContainer, kSize, kCheck, kDocument, kWritten, kKept, kNotice, kAway, kKeyCount };
constexpr const char* kKeys[kKeyCount] = {"container", "size", "check",  "document",
                                          "written",   "kept", "notice", "away"};
constexpr Key kKeyOrder[] = {kContainer, kSize, kCheck, kDocument, kWritten, kKept, kNotice, kAway};
// The formats that are read: this one, and those of earlier modules with fewer keys.
struct Format {
  std::string_view firstLine;
  std::span<const Key> keys;
};
constexpr Key kFormat3Keys[] = {kContainer, kSize, kCheck, kDocument, kWritten, kKept, kNotice};
constexpr Key kFormat2Keys[] = {kContainer, kSize, kCheck, kDocument, kKept};
constexpr Format kFormats[] = {
    {"SelkoDecryption recovery record 4", kKeyOrder},
    {"SelkoDecryption recovery record 3", kFormat3Keys},
    {"SelkoDecryption recovery record 2", kFormat2Keys},
};
// A record is a few hundred bytes, a little more with long paths; anything much longer is not
// one.
constexpr int64_t kLongestRecord = 1 << 16;

std::optional<int64_t> Number(std::string_view text) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// A container version from its size and check value in decimal digits.
std::optional<ContainerFingerprint> Version(std::string_view sizeText, std::string_view checkText) {
  const auto size = Number(sizeText);
  const auto check = Number(checkText);
  if (!size || !check || *size < 0 || *check < 0 || *check > UINT32_MAX) return std::nullopt;
  return ContainerFingerprint{*size, static_cast<uint32_t>(*check)};
}

}  // namespace

std::string FormatRecoveryRecord(const RecoveryRecord& record) {
  std::string values[kKeyCount];
  values[kContainer] = record.containerPath;
  values[kSize] = std::to_string(record.containerVersion.size);
  values[kCheck] = std::to_string(record.containerVersion.checkValue);
  values[kDocument] = record.documentName;
  if (record.written)
    values[kWritten] =
        std::to_string(record.written->size) + " " + std::to_string(record.written->checkValue);
  values[kKept] = record.editsKeptInDocument ? "1" : "0";
  values[kNotice] = record.noticePath;
  values[kAway] = record.awayTold ? "1" : "0";
  std::string text = std::string(kFormats[0].firstLine) + "\r\n";
  for (Key key : kKeyOrder) text += kKeys[key] + ("=" + values[key]) + "\r\n";
  return text;
}

std::optional<RecoveryRecord> ParseRecoveryRecord(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.empty()) return std::nullopt;
  std::span<const Key> keys;
  for (const Format& format : kFormats)
    if (lines[0] == format.firstLine) keys = format.keys;
  if (keys.empty() || lines.size() != keys.size() + 1) return std::nullopt;
  std::string_view values[kKeyCount];
  // A format without the line reads as told nothing.
  values[kAway] = "0";
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string_view key = kKeys[keys[i]];
    const std::string_view line = lines[i + 1];
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=')
      return std::nullopt;
    values[keys[i]] = line.substr(key.size() + 1);
  }
  const std::optional<ContainerFingerprint> version = Version(values[kSize], values[kCheck]);
  auto isFlag = [](std::string_view value) { return value == "0" || value == "1"; };
  if (!version || !isFlag(values[kKept]) || !isFlag(values[kAway])) return std::nullopt;
  RecoveryRecord record{std::string(values[kContainer]),
                        *version,
                        std::string(values[kDocument]),
                        values[kKept] == "1",
                        std::nullopt,
                        std::string(values[kNotice]),
                        values[kAway] == "1"};
  if (!values[kWritten].empty()) {
    const size_t space = values[kWritten].find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    record.written = Version(values[kWritten].substr(0, space), values[kWritten].substr(space + 1));
    if (!record.written) return std::nullopt;
  }
  return record;
}

bool WriteRecoveryRecord(FileSystem& files, const std::string& path, const RecoveryRecord& record) {
  // Written beside the record and then put in its place, so that a record that a later start
  // reads is always whole: an earlier one, or this one.
  const std::string text = FormatRecoveryRecord(record);
  const std::string written = path + ".new";
  // A ".new" that an earlier write left is this run's own: it goes, and the record is written
  // into a file made afresh, which a file or link planted meanwhile makes fail.
  files.DeleteFile(written);
  try {
    auto stream = files.Open(written, OpenMode::CreatePrivate, ShareMode::None);
    if (!stream) return false;
    stream->Write(text.data(), text.size());
    stream->Flush();
  } catch (const Error&) {
    files.DeleteFile(written);
    return false;
  }
  if (files.ReplaceFile(written, path)) return true;
  files.DeleteFile(written);
  return false;
}

bool RecordWriteBack(FileSystem& files, const std::string& path, RecoveryRecord& record,
                     const ContainerFingerprint& written) {
  record.written = written;
  return WriteRecoveryRecord(files, path, record);
}

RecordReading ReadRecordFile(FileSystem& files, const std::string& path) {
  const RecordReading unreadable{RecordReading::Outcome::Unreadable, {}};
  const RecordReading noRecord{RecordReading::Outcome::NoRecord, {}};
  try {
    auto stream = files.Open(path, OpenMode::Read, ShareMode::None);
    if (!stream) return unreadable;
    const int64_t size = stream->Size();
    if (size < 0) return unreadable;
    if (size == 0 || size > kLongestRecord) return noRecord;
    std::string text(static_cast<size_t>(size), '\0');
    if (stream->Read(text.data(), text.size()) != text.size()) return unreadable;
    std::optional<RecoveryRecord> record = ParseRecoveryRecord(text);
    if (!record) return noRecord;
    return {RecordReading::Outcome::Read, std::move(*record)};
  } catch (const Error&) {
    return unreadable;
  }
}

bool IsTrustedRecordFile(FileSystem& files, const std::string& perUserDirectory,
                         const std::string& path) {
  return !perUserDirectory.empty() &&
         AsciiLowerCased(DirectoryOf(path)) == AsciiLowerCased(perUserDirectory) &&
         files.OwnedByCurrentUser(path) && !files.HasZoneIdentifier(path);
}

bool NamesOwnPlaces(FileSystem& files, const std::string& directory, const RecoveryRecord& record) {
  if (!files.IsLocalAbsolutePath(record.containerPath) && !IsSharePath(record.containerPath))
    return false;
  return record.noticePath.empty() ||
         AsciiLowerCased(DirectoryOf(record.noticePath)) == AsciiLowerCased(directory);
}

}  // namespace selko
