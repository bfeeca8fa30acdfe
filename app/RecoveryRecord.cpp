/*
 * Keeps the recovery record of a run as a small text file: a fixed first line, then one
 * "key=value" line for each entry of kKeys. Formatting and parsing are pure text steps that share
 * this layout; the write and read functions put file access around them. A record that deviates in
 * any line is refused whole, and an Error raised by the file access becomes false or an empty
 * result.
 */
#include "app/RecoveryRecord.h"

#include <charconv>
#include <vector>

#include "base/Error.h"

namespace selko {
namespace {

constexpr std::string_view kFirstLine = "SelkoDecryption recovery record 2";
// The order is part of the format: the values in FormatRecoveryRecord and the indexes in
// ParseRecoveryRecord follow it, so a change here has to be made in both.
constexpr const char* kKeys[] = {"container", "size", "check", "document", "kept"};
// A record is a few hundred bytes; anything much longer is not one.
constexpr int64_t kLongestRecord = 1 << 16;

// Accepts only text that is a number from end to end: "12" gives 12, while "12x", " 12", an empty
// text and a value beyond 64 bits give nothing. A minus sign passes, so callers check the range.
std::optional<int64_t> Number(std::string_view text) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The lines are views into `text`, which must outlive them. A final line break adds no empty line:
// "a\r\nb\r\n" gives "a" and "b".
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

}  // namespace

std::string FormatRecoveryRecord(const RecoveryRecord& record) {
  const std::string values[] = {record.containerPath, std::to_string(record.containerVersion.size),
                                std::to_string(record.containerVersion.checkValue),
                                record.documentName, record.editsKeptInDocument ? "1" : "0"};
  std::string text = std::string(kFirstLine) + "\r\n";
  for (size_t i = 0; i < std::size(kKeys); ++i) text += kKeys[i] + ("=" + values[i]) + "\r\n";
  return text;
}

std::optional<RecoveryRecord> ParseRecoveryRecord(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.size() != std::size(kKeys) + 1 || lines[0] != kFirstLine) return std::nullopt;
  std::string_view values[std::size(kKeys)];
  for (size_t i = 0; i < std::size(kKeys); ++i) {
    const std::string_view key = kKeys[i];
    const std::string_view line = lines[i + 1];
    // The length test comes first, so that line[key.size()] exists. For "size=12" the '=' stands
    // at index 4 and the value is "12"; an empty value gets through here.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=')
      return std::nullopt;
    values[i] = line.substr(key.size() + 1);
  }
  const auto size = Number(values[1]);
  const auto check = Number(values[2]);
  // The upper bound makes the cast to uint32_t below lossless.
  if (!size || !check || *size < 0 || *check < 0 || *check > UINT32_MAX ||
      (values[4] != "0" && values[4] != "1"))
    return std::nullopt;
  return RecoveryRecord{std::string(values[0]),
                        ContainerVersion{*size, static_cast<uint32_t>(*check)},
                        std::string(values[3]), values[4] == "1"};
}

bool WriteRecoveryRecord(FileSystem& files, const std::string& path, const RecoveryRecord& record) {
  // Written beside the record and then put in its place, so that a record that a later start
  // reads is always whole: an earlier one, or this one.
  const std::string text = FormatRecoveryRecord(record);
  const std::string written = path + ".new";
  try {
    auto stream = files.Open(written, OpenMode::Create, ShareMode::None);
    if (!stream) return false;
    stream->Write(text.data(), text.size());
    stream->Flush();
  } catch (const Error&) {
    files.DeleteFile(written);
    return false;
  }
  // The stream has been closed by the end of the try block; it was opened without sharing, and
  // would otherwise still hold the file that is moved here.
  if (files.ReplaceFile(written, path)) return true;
  files.DeleteFile(written);
  return false;
}

std::optional<RecoveryRecord> ReadRecoveryRecord(FileSystem& files, const std::string& path) {
  try {
    auto stream = files.Open(path, OpenMode::Read, ShareMode::None);
    if (!stream) return std::nullopt;
    const int64_t size = stream->Size();
    // Checked before the buffer is allocated, so a huge file under the record's name costs no
    // memory.
    if (size <= 0 || size > kLongestRecord) return std::nullopt;
    std::string text(static_cast<size_t>(size), '\0');
    if (stream->Read(text.data(), text.size()) != text.size()) return std::nullopt;
    return ParseRecoveryRecord(text);
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace selko
