// Times the container and payload operations on one large file against the floors that bound
// them: WriteContainer and ReadContainer against a bare zlib loop (deflate at level 0, inflate)
// between the same files, AppendPayload and ExtractPayloadToNewFile against a plain chunked copy of
// the same number of bytes, and a document's checkpoint against a plain copy of the document.
// Prints each operation's best time, its floor's, their ratio and the peak resident memory of the
// process.
//
// Usage: selko_bench [SIZE [DIRECTORY [REPETITIONS]]]
//   SIZE         bytes of the plain file, with an optional K, M or G suffix; default 1G, or the
//                environment variable SELKO_BENCH_SIZE
//   DIRECTORY    where the files go (a folder is made inside it); default the system's temp
//                folder
//   REPETITIONS  runs of each operation and floor, best time kept; default 3
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/PasswordForm.h"
#include "app/document/WriteBack.h"
#include "app/run/NoDialog.h"
#include "app/run/Release.h"
#include "cipher/PasswordCodec.h"
#include "formats/Container.h"
#include "formats/Payload.h"
#include "platform/NativePlatform.h"

namespace {

using selko::NativeFileSystem;

constexpr size_t kFloorBufferSize = size_t{1} << 20;

// Owns a file descriptor of the floors.
class File {
 public:
  File(const std::string& path, int flags) : fd_(::open(path.c_str(), flags | O_CLOEXEC, 0644)) {
    if (fd_ < 0) throw std::runtime_error("cannot open " + path);
  }
  ~File() { ::close(fd_); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  size_t Read(void* buffer, size_t count) {
    ssize_t got = ::read(fd_, buffer, count);
    if (got < 0) throw std::runtime_error("read failed");
    return static_cast<size_t>(got);
  }
  void Write(const void* buffer, size_t count) {
    auto* next = static_cast<const char*>(buffer);
    while (count > 0) {
      ssize_t put = ::write(fd_, next, count);
      if (put <= 0) throw std::runtime_error("write failed");
      next += put;
      count -= static_cast<size_t>(put);
    }
  }

 private:
  int fd_;
};

uint64_t ParseSize(const std::string& text) {
  size_t end = 0;
  uint64_t value = std::stoull(text, &end);
  if (end < text.size()) {
    switch (text[end]) {
      case 'K':
      case 'k':
        value <<= 10;
        break;
      case 'M':
      case 'm':
        value <<= 20;
        break;
      case 'G':
      case 'g':
        value <<= 30;
        break;
      default:
        throw std::runtime_error("bad size " + text);
    }
  }
  return value;
}

void MakePlainFile(const std::string& path, uint64_t size) {
  File out(path, O_WRONLY | O_CREAT | O_TRUNC);
  std::vector<uint64_t> buffer(kFloorBufferSize / sizeof(uint64_t));
  uint64_t state = 0x9E3779B97F4A7C15ull;
  while (size > 0) {
    for (auto& word : buffer) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    size_t piece = static_cast<size_t>(std::min<uint64_t>(size, kFloorBufferSize));
    out.Write(buffer.data(), piece);
    size -= piece;
  }
}

// Writes `size` bytes of zeros to `path` and deletes the file again. On these virtual machines
// memory that was freed goes back to the host, and the first touch of it afterwards costs system
// time; writing scratch space of the size that a run is about to write makes that memory the
// guest's own again before the run is timed, as deleting the previous output does for the other
// rows.
void WriteScratch(const std::string& path, uint64_t size) {
  {
    File out(path, O_WRONLY | O_CREAT | O_TRUNC);
    std::vector<char> zeros(kFloorBufferSize);
    while (size > 0) {
      size_t piece = static_cast<size_t>(std::min<uint64_t>(size, zeros.size()));
      out.Write(zeros.data(), piece);
      size -= piece;
    }
  }
  std::filesystem::remove(path);
}

void PlainCopy(const std::string& from, const std::string& to) {
  File in(from, O_RDONLY);
  File out(to, O_WRONLY | O_CREAT | O_TRUNC);
  std::vector<char> buffer(kFloorBufferSize);
  while (size_t got = in.Read(buffer.data(), buffer.size())) out.Write(buffer.data(), got);
}

void BareDeflate(const std::string& from, const std::string& to) {
  File in(from, O_RDONLY);
  File out(to, O_WRONLY | O_CREAT | O_TRUNC);
  std::vector<unsigned char> input(kFloorBufferSize), output(kFloorBufferSize);
  z_stream z{};
  deflateInit2(&z, 0, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    z.next_in = input.data();
    z.avail_in = static_cast<uInt>(in.Read(input.data(), input.size()));
    if (z.avail_in == 0) flush = Z_FINISH;
    do {
      z.next_out = output.data();
      z.avail_out = static_cast<uInt>(output.size());
      deflate(&z, flush);
      out.Write(output.data(), output.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
}

void BareInflate(const std::string& from, const std::string& to) {
  File in(from, O_RDONLY);
  File out(to, O_WRONLY | O_CREAT | O_TRUNC);
  std::vector<unsigned char> input(kFloorBufferSize), output(kFloorBufferSize);
  z_stream z{};
  inflateInit(&z);
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    z.next_in = input.data();
    z.avail_in = static_cast<uInt>(in.Read(input.data(), input.size()));
    if (z.avail_in == 0) throw std::runtime_error("container ended early");
    do {
      z.next_out = output.data();
      z.avail_out = static_cast<uInt>(output.size());
      result = inflate(&z, Z_NO_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
        throw std::runtime_error("inflate failed");
      out.Write(output.data(), output.size() - z.avail_out);
    } while (z.avail_out == 0 && result != Z_STREAM_END);
  }
  inflateEnd(&z);
}

struct Timing {
  double wall = 1e30;  // seconds on the steady clock
  double cpu = 1e30;   // user and system seconds of this process

  void KeepBest(const Timing& other) {
    wall = std::min(wall, other.wall);
    cpu = std::min(cpu, other.cpu);
  }
};

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs `prepare`, then writes all dirty pages back so that the write-back of earlier runs does
// not fall into this one, then times `run`.
Timing Measure(const std::function<void()>& prepare, const std::function<void()>& run) {
  prepare();
  ::sync();
  double cpuStart = CpuSeconds();
  auto start = std::chrono::steady_clock::now();
  run();
  Timing timing;
  timing.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  timing.cpu = CpuSeconds() - cpuStart;
  return timing;
}

// The native processes, as seen from a protected program at `executable` whose released program
// ends at once.
class BenchProcesses final : public selko::Processes {
 public:
  explicit BenchProcesses(std::string executable) : executable_(std::move(executable)) {}
  uint32_t ProcessId() override { return native_.ProcessId(); }
  std::string ExecutablePath() override { return executable_; }
  std::string CommandLine() override { return "program.exe"; }
  bool OwnNamesAreText() override { return true; }
  std::optional<std::string> ReadOwnResource(const std::string&) override { return {}; }
  std::unique_ptr<selko::RunMarker> ClaimRunMarker(const std::string& name) override {
    return native_.ClaimRunMarker(name);
  }
  selko::ProcessStart StartProcess(const std::string& program, const std::string&, bool) override {
    return {true, program, {}};
  }
  selko::ProcessStart StartProcessIn(const std::string& program, const std::string&,
                                     const std::string&, bool) override {
    return {true, program, {}};
  }
  selko::ProcessStart StartElevated(const std::string& program, const std::string&,
                                    const std::string&, bool) override {
    return {true, program, {}};
  }
  std::optional<std::string> FindSystemProgram(const std::string& name) override {
    return native_.FindSystemProgram(name);
  }

 private:
  std::string executable_;
  selko::Processes& native_ = selko::NativeProcesses();
};

// One operation beside its floor.
struct Row {
  const char* operation;
  const char* floor;
  double target;
  std::function<void()> prepareFloor, runFloor, prepare, run;
  Timing floorBest, best;
};

}  // namespace

int main(int argc, char** argv) {
  try {
    const char* sizeSetting = std::getenv("SELKO_BENCH_SIZE");
    uint64_t size = ParseSize(argc > 1 ? argv[1] : sizeSetting ? sizeSetting : "1G");
    std::filesystem::path base =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
    int repetitions = argc > 3 ? std::stoi(argv[3]) : 3;
    std::filesystem::path dir =
        std::filesystem::absolute(base / ("selko-bench-" + std::to_string(::getpid())));
    std::filesystem::create_directories(dir);
    auto at = [&](const char* name) { return (dir / name).string(); };
    auto remove = [&](const char* name) { std::filesystem::remove(at(name)); };
    std::string moduleDir = dir.string() + "/";
    auto& files = NativeFileSystem();

    std::printf("plain file: %llu bytes in %s, best of %d\n", static_cast<unsigned long long>(size),
                dir.c_str(), repetitions);
    MakePlainFile(at("plain.bin"), size);
    MakePlainFile(at("stub.exe"), 64 << 10);
    // Any key serves: the unlock decodes what the writer stored under the same key.
    selko::TPasswordKey key{};
    std::string storedPassword;
    selko::EncodePassword(key, "password", storedPassword);

    Row rows[] = {
        {"WriteContainer", "zlib deflate loop", 1.15, [&] { remove("floor.zuvec"); },
         [&] { BareDeflate(at("plain.bin"), at("floor.zuvec")); }, [&] { remove("c.zuvec"); },
         [&] {
           if (!selko::WriteContainerFile(files, at("plain.bin"), at("c.zuvec"), storedPassword,
                                          "bench.exe"))
             throw std::runtime_error("WriteContainer refused");
         }},
        {"ReadContainer", "zlib inflate loop", 1.15, [&] { remove("floor.out"); },
         [&] { BareInflate(at("c.zuvec"), at("floor.out")); }, [&] { remove("c.zuvece"); },
         [&] {
           selko::ContainerReader reader(files, at("c.zuvec"));
           if (reader.Failed()) throw std::runtime_error("ReadContainer failed");
           const selko::Release release =
               selko::ReleaseContent(files, reader, selko::ReleasePlace{at("c.zuvece"), moduleDir});
           if (release.failed) throw std::runtime_error("ReadContainer failed");
         }},
        {"AppendPayload", "plain copy", 1.2, [&] { remove("floor.out"); },
         [&] { PlainCopy(at("c.zuvec"), at("floor.out")); },
         [&] { PlainCopy(at("stub.exe"), at("program.exe")); },
         [&] {
           if (!selko::AppendPayload(files, at("c.zuvec"), at("program.exe")))
             throw std::runtime_error("AppendPayload failed");
         }},
        // The whole unlock of a protected program as a user starts it: the payload out of the
        // executable, the password read, the program written out and both deleted again. Its
        // floor does the same work bare: a copy of the container, an inflate of that copy and
        // the two deletes. Both write two new files of the plain file's size, so both prepare the
        // same amount of scratch space.
        {"UnlockProgram", "copy, inflate", 1.2,
         [&] {
           remove("floor.zuv");
           remove("floor.out");
           WriteScratch(at("scratch.bin"), 2 * size);
         },
         [&] {
           PlainCopy(at("c.zuvec"), at("floor.zuv"));
           BareInflate(at("floor.zuv"), at("floor.out"));
           remove("floor.zuv");
           remove("floor.out");
         },
         [&] {
           remove("programzuv");
           remove("programzuve");
           WriteScratch(at("scratch.bin"), 2 * size);
         },
         [&] {
           BenchProcesses processes(at("program.exe"));
           selko::NoDialog dialog("password");
           selko::TPasswordForm form(selko::Platform{files, selko::NativeRegistry(), processes,
                                                     selko::NativeShell(), selko::NativeSession()},
                                     dialog, key);
           form.FormShow();
           form.OKButtonClick();
           if (!dialog.LastError().empty())
             throw std::runtime_error("unlock failed: " + dialog.LastError());
         }},
        // A checkpoint of a save of the document: a new container of it written beside it and read
        // back, copied beside the container, flushed and read back again, and put in the
        // container's place. Its floor is a plain copy of the document; writing the new container
        // and reading it back alone make about twice that, and the copy beside the container
        // (written and read back) about twice again. Both prepare scratch space of what
        // the checkpoint writes, two containers of the document's size; the checkpoint's also
        // makes the container that it replaces, of the version that it finds there.
        {"Checkpoint", "plain copy", 4.5,
         [&] {
           remove("floor.out");
           WriteScratch(at("scratch.bin"), 2 * size);
         },
         [&] { PlainCopy(at("plain.bin"), at("floor.out")); },
         [&] {
           WriteScratch(at("scratch.bin"), 2 * size);
           PlainCopy(at("c.zuvec"), at("checkpointed.zuvec"));
         },
         [&] {
           const std::optional<selko::ContainerFingerprint> version =
               selko::ReadContainerFingerprint(files, at("checkpointed.zuvec"));
           const selko::ReleasedDocument document{at("checkpointed.zuvec"),
                                                  at("plain.bin"),
                                                  storedPassword,
                                                  "bench.doc",
                                                  version.value_or(selko::ContainerFingerprint{}),
                                                  1};
           const selko::Platform platform{files, selko::NativeRegistry(), selko::NativeProcesses(),
                                          selko::NativeShell(), selko::NativeSession()};
           if (selko::CheckpointDocument(platform, key, document).outcome !=
               selko::SaveProtection::InPlace)
             throw std::runtime_error("Checkpoint failed");
         }},
        {"ExtractPayload", "plain copy", 1.2, [&] { remove("floor.out"); },
         [&] { PlainCopy(at("program.exe"), at("floor.out")); }, [&] { remove("programzuv"); },
         [&] {
           const std::unique_ptr<selko::Stream> executable =
               selko::HoldExecutable(files, at("program.exe"));
           if (!executable || !selko::ExtractPayloadToNewFile(files, *executable, at("programzuv")))
             throw std::runtime_error("ExtractPayloadToNewFile failed");
         }},
    };
    for (int run = 0; run < repetitions; ++run) {
      for (auto& row : rows) {
        row.floorBest.KeepBest(Measure(row.prepareFloor, row.runFloor));
        row.best.KeepBest(Measure(row.prepare, row.run));
      }
    }
    std::filesystem::remove_all(dir);

    // The targets are judged on processor time, which other work on a shared machine disturbs
    // far less than the wall clock; both are shown.
    std::printf("%-15s %-18s %8s %8s %6s  %8s %8s %6s  %s\n", "operation", "floor", "cpu s",
                "floor", "ratio", "wall s", "floor", "ratio", "target");
    bool met = true;
    for (const auto& row : rows) {
      double cpuRatio = row.best.cpu / row.floorBest.cpu;
      double wallRatio = row.best.wall / row.floorBest.wall;
      const bool hasTarget = row.target > 0;
      met = met && (!hasTarget || cpuRatio <= row.target);
      std::printf("%-15s %-18s %8.3f %8.3f %6.3f  %8.3f %8.3f %6.3f  ", row.operation, row.floor,
                  row.best.cpu, row.floorBest.cpu, cpuRatio, row.best.wall, row.floorBest.wall,
                  wallRatio);
      if (hasTarget)
        std::printf("<= %.2f%s\n", row.target, cpuRatio <= row.target ? "" : "  MISSED");
      else
        std::printf("(noted)\n");
    }
    double peakMiB = 0;
    {
      rusage usage{};
      ::getrusage(RUSAGE_SELF, &usage);
      peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    std::printf("peak resident memory: %.1f MiB (target < 32 MiB)%s\n", peakMiB,
                peakMiB < 32 ? "" : "  MISSED");
    return met && peakMiB < 32 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "selko_bench: %s\n", e.what());
    return 2;
  }
}
