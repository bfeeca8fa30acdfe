// Writes the seed corpus of the container fuzzer into the folder named by its argument:
// containers made by the writer for a range of names, passwords and contents, a container of
// another zlib level, and protected programs made by AppendPayload.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/Container.h"
#include "formats/Payload.h"
#include "platform/NativePlatform.h"

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  std::string out = std::string(argv[1]) + "/";
  std::filesystem::create_directories(out);
  std::string scratch = out + "scratch.bin";
  selko::FileSystem& files = selko::NativeFileSystem();

  struct Seed {
    const char* file;
    const char* storedName;
    const char* password;
    std::string content;
  } seeds[] = {
      {"document", "report.DOC", "", "abc"},
      {"program", "setup.exe", "5A1F0C3D9E8B7A6F5A1F0C3D9E8B7A6F", std::string(600, 'P')},
      {"trailing-blank", "notes.txt ", "00", "x"},
      {"no-extension", "C:\\old.exe\\readme", "", std::string(64, '\0')},
      {"double-byte-name", "\xb1\xa8\xb8\xe6.\xce\xc4", "AB", "\xce\xc4\xbc\xfe"},
      {"full-path", "C:\\Work\\Plan.XLS", "0123456789ABCDEF", std::string(2000, 'z')},
  };
  std::vector<std::string> containers;
  for (const auto& seed : seeds) {
    WriteBytes(scratch, seed.content);
    std::string path = out + seed.file + ".zuvec";
    if (!selko::WriteContainerFile(files, scratch, path, seed.password, seed.storedName)) return 1;
    containers.push_back(path);
  }

  // The same layout at zlib's best level, as another writer might make it.
  std::string layout = ReadBytes(containers[0]);
  {
    z_stream z{};
    inflateInit(&z);
    std::string plain(4096, '\0');
    z.next_in = reinterpret_cast<Bytef*>(layout.data());
    z.avail_in = static_cast<uInt>(layout.size());
    z.next_out = reinterpret_cast<Bytef*>(plain.data());
    z.avail_out = static_cast<uInt>(plain.size());
    inflate(&z, Z_FINISH);
    plain.resize(plain.size() - z.avail_out);
    inflateEnd(&z);
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()), 9);
    packed.resize(size);
    WriteBytes(out + "level9.zuvec", packed);
  }

  // Protected programs: a small stub with one container, and one with two stacked.
  for (int count : {1, 2}) {
    std::string program = out + "protected-" + std::to_string(count) + ".exe";
    WriteBytes(program, "MZ" + std::string(62, '\x90'));
    for (int i = 0; i < count; ++i)
      if (!selko::AppendPayload(files, containers[i], program)) return 1;
  }
  std::filesystem::remove(scratch);
  return 0;
}
