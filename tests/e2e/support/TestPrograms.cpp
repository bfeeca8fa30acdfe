/*
 * Runs the test programs and gathers what they leave behind. ProgramLog publishes a log path and a
 * release path through the environment, so it must exist before the programs start; they append
 * records to the log, and the appearance of the release file lets them end. ProcessHandle waits
 * for processes known only by their id, which ProgramLog's destructor uses to see the logged ones
 * out. Protect and ProtectExitCode run the protecting tool from a module copy's folder, and
 * ReadContainerBack unpacks a container through a temporary file to compare it with what went in.
 */
#include "support/TestPrograms.h"

#include <cwchar>
#include <memory>
#include <stdexcept>
#include <utility>

#include "cipher/PasswordCodec.h"
#include "cipher/PasswordKey.h"
#include "formats/Container.h"
#include "platform/NativePlatform.h"
#include "platform/win32/ScopedHandle.h"

namespace selko::e2e {

namespace {

// Keeps empty parts and always returns at least one: "a\t\tb" split at tabs gives "a", "" and "b",
// and an empty text gives one empty part.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + 1)
    parts.emplace_back(text.substr(start, end - start));
  parts.emplace_back(text.substr(start));
  return parts;
}

constexpr milliseconds kProtectTimeout{30000};
// How long a released program may take to end once the release file exists.
constexpr milliseconds kProgramEndTimeout{5000};

}  // namespace

std::wstring TestProgramPath(std::wstring_view fileName) {
  return WindowsPathOfUnixPath(SELKO_E2E_PROGRAMS_UNIX_DIR) + L"\\" + std::wstring(fileName);
}

std::wstring AsciiLowerCased(std::wstring_view text) {
  std::wstring lower(text);
  for (wchar_t& c : lower) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return lower;
}

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
  const ScopedKernelHandle file(CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
    bytes.append(buffer, read);
  return bytes;
}

std::vector<std::wstring> FilesMatching(const std::wstring& folder, std::wstring_view pattern) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry{};
  const ScopedFindHandle search(FindFirstFileW((folder + std::wstring(pattern)).c_str(), &entry));
  // A search that finds nothing gives an empty list, the same as a folder that does not exist.
  if (!search) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search.Get(), &entry));
  return names;
}

ScopedEnvironment::ScopedEnvironment(std::wstring name, const std::wstring& value)
    : name_(std::move(name)) {
  std::wstring old(32768, L'\0');
  const DWORD length =
      GetEnvironmentVariableW(name_.c_str(), old.data(), static_cast<DWORD>(old.size()));
  // On success the length leaves out the terminating zero; a variable that is not set gives 0 and
  // leaves previous_ without a value.
  if (length > 0 && length < old.size()) previous_ = old.substr(0, length);
  if (!SetEnvironmentVariableW(name_.c_str(), value.c_str()))
    throw std::runtime_error("cannot set " + Utf8(name_));
}

ScopedEnvironment::~ScopedEnvironment() {
  // A null value deletes the variable, which undoes the constructor's setting where there was
  // nothing before.
  SetEnvironmentVariableW(name_.c_str(), previous_ ? previous_->c_str() : nullptr);
}

// The initialisers depend on the order of the members: the folder comes first, then the paths in
// it, then the variables that name them. Destruction runs backwards, so the variables are restored
// before the folder is deleted.
ProgramLog::ProgramLog(Programs programs)
    : folder_(L"program-log"),
      logPath_(folder_.PathOf(L"programs.log")),
      releasePath_(folder_.PathOf(L"release")),
      log_(L"SELKO_E2E_LOG", logPath_),
      release_(L"SELKO_E2E_RELEASE", releasePath_) {
  // The release file then exists before any program can look for it, so none of them holds on.
  if (programs == Programs::RunThrough) Release();
}

ProgramLog::~ProgramLog() {
  try {
    Release();
  } catch (const std::exception&) {
    // An exception must not leave a destructor. Without the release file the programs would not
    // end, and waiting would only use up the time-out for each.
    return;
  }
  for (const Record& record : Records()) {
    if (record.size() < 2) continue;
    wchar_t* end = nullptr;
    const std::wstring field = Wide(record[1]);
    const unsigned long id = std::wcstoul(field.c_str(), &end, 10);
    // The whole field must be a number: for "12x" `end` stops at the x and the record is skipped.
    // An empty field needs its own test, since `end` then points at the terminating zero.
    if (field.empty() || *end != L'\0') continue;
    // A process that is already gone cannot be opened, and WaitForExit then returns at once. The
    // result is ignored, so a program that outlasts the time-out does not stop the others from
    // being waited for.
    ProcessHandle(static_cast<DWORD>(id)).WaitForExit(kProgramEndTimeout);
  }
}

std::vector<ProgramLog::Record> ProgramLog::Records() const {
  std::vector<Record> records;
  const auto text = ReadFileBytes(logPath_);
  // Until a program has written something there may be no log file; that counts as no records, so
  // polling can start early.
  if (!text) return records;
  for (std::string line : Split(*text, '\n')) {
    // The command interpreter ends its lines with a carriage return as well.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Dropping empty lines also removes the empty part that Split returns after the final newline:
    // "start\t12\r\n" gives the single record {"start", "12"}.
    if (!line.empty()) records.push_back(Split(line, '\t'));
  }
  return records;
}

std::vector<ProgramLog::Record> ProgramLog::RecordsOf(std::string_view event) const {
  std::vector<Record> matching;
  for (Record& record : Records()) {
    // front() is valid because Split never returns an empty vector.
    if (record.front() == event) matching.push_back(std::move(record));
  }
  return matching;
}

bool ProgramLog::WaitForRecords(std::string_view event, size_t count, milliseconds timeout) const {
  // Each check reads the whole log afresh, and more records than asked for also satisfy it.
  return WaitUntil([&] { return RecordsOf(event).size() >= count; }, timeout);
}

void ProgramLog::Release() const {
  // Only the file's existence matters. Creating it again is harmless, which lets the destructor
  // release after a test has already done so.
  WriteFile(releasePath_, "");
}

void ProgramLog::ReleaseStep(int step) const {
  // Step 2, for example, is released by a file named "release.2" beside the general release file.
  WriteFile(releasePath_ + L"." + std::to_wstring(step), "");
}

// Waiting needs SYNCHRONIZE, and reading the exit code needs the limited query right.
ProcessHandle::ProcessHandle(DWORD id)
    : handle_(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id)) {}

std::optional<DWORD> ProcessHandle::WaitForExit(milliseconds timeout) const {
  if (!handle_) return std::nullopt;
  // The inner wait has a time-out of zero and merely tests the state, so WaitUntil governs the
  // time. The exit code is read only afterwards, since a running process reports STILL_ACTIVE
  // (259) as its code.
  if (!WaitUntil([this] { return WaitForSingleObject(handle_.Get(), 0) == WAIT_OBJECT_0; },
                 timeout))
    return std::nullopt;
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(handle_.Get(), &exitCode)) return std::nullopt;
  return exitCode;
}

bool Protect(const ModuleCopy& module, const std::wstring& path, std::wstring_view password,
             std::optional<std::wstring> storedName) {
  // A run that timed out gives nullopt, which differs from an optional holding 0 and so counts as
  // a failure.
  return ProtectExitCode(module, path, password, std::move(storedName)) == std::optional<DWORD>(0);
}

std::optional<DWORD> ProtectExitCode(const ModuleCopy& module, const std::wstring& path,
                                     std::wstring_view password,
                                     std::optional<std::wstring> storedName) {
  const std::wstring tool = module.PathOf(kProtectTool);
  // CopyFileTo refuses an existing target, so only the first run in a module copy's folder copies
  // the tool.
  if (!FileExists(tool)) CopyFileTo(TestProgramPath(kProtectTool), tool);
  // An empty password must still reach the tool as an argument of its own.
  std::wstring commandLine = QuoteArgument(tool) + L" " + QuoteArgument(path) + L" " +
                             (password.empty() ? L"\"\"" : QuoteArgument(password));
  if (storedName) commandLine += L" " + QuoteArgument(*storedName);
  const Process process = Process::Start(commandLine, module.Folder().Path());
  return process.WaitForExit(kProtectTimeout);
}

std::optional<ContainerContent> ReadContainerBack(const std::wstring& containerPath) {
  const auto key = ParsePasswordKey(SELKO_E2E_PASSWORD_KEY_HEX);
  // A bad key is a fault of the test configuration and throws, unlike an unreadable container,
  // which is reported as nullopt.
  if (!key) throw std::runtime_error("the configured password key is not valid");
  FileSystem& files = NativeFileSystem();
  // The content goes into a file of this folder, read back once the reader has closed it.
  const TestFolder output(L"read-back");
  const std::string outputPath = Utf8FromWide(output.PathOf(L"content"));

  ContainerContent result;
  {
    ContainerReader reader(files, Utf8FromWide(containerPath));
    if (reader.Failed()) return std::nullopt;
    result.storedName = reader.Header().name;
    DecodePassword(*key, reader.Header().storedPassword, result.password);
    const std::unique_ptr<Stream> written =
        files.Open(outputPath, OpenMode::Create, ShareMode::None);
    if (!written) return std::nullopt;
    reader.CopyContent(reader.ReadContentSize(), *written);
  }
  // An empty content is a valid result: ReadFileBytes then returns an empty string, not nullopt.
  auto content = ReadFileBytes(output.PathOf(L"content"));
  if (!content) return std::nullopt;
  result.content = std::move(*content);
  return result;
}

}  // namespace selko::e2e
