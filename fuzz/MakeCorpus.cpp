// Writes the seed corpora of the fuzzers into subfolders of the folder named by its argument.
// container/: containers made by the writer for a range of names, passwords and contents, a
// container of another zlib level, and protected programs made by AppendPayload. password/:
// stored texts made by EncodePassword. commandline/, opencommand/ and names/: the texts that the
// system, the registry and containers hand the module.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cipher/PasswordCodec.h"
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
  const std::string root = std::string(argv[1]) + "/";
  const std::string out = root + "container/";
  for (const char* folder : {"container", "password", "commandline", "opencommand", "names"})
    std::filesystem::create_directories(root + folder);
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

  const auto key = *selko::ParsePasswordKey("00112233445566778899AABBCCDDEEFF");
  int n = 0;
  for (const char* password : {"password",
                               "\xc3\xdc\xc2\xeb"
                               "1234567890abcdef",
                               "x"}) {
    std::string stored;
    selko::EncodePassword(key, password, stored);
    WriteBytes(root + "password/" + std::to_string(n++), stored);
  }
  using namespace std::string_literals;  // the open commands hold zero bytes between their parts
  const std::pair<const char*, std::string> texts[] = {
      {"commandline/plain", "C:\\Zuv\\SelkoDecryption.exe D:\\report.doc.zuvec"},
      {"commandline/quoted",
       "\"C:\\Program Files\\Zuv\\SelkoDecryption.exe\" \"D:\\\xb1\xa8 \xb8\xe6.doc.zuvec\" -x"},
      {"opencommand/percent-one",
       "\"%ProgramFiles%\\Word\\WINWORD.EXE\" /n \"%1\"\0C:\\Zuv\\TmpZuvFile.doc\0C:\\Windows"s},
      {"opencommand/system-root",
       "%SystemRoot%\\system32\\NOTEPAD.EXE %L\0C:\\Zuv\\TmpZuvFile.TXT\0C:\\WINDOWS"s},
      {"opencommand/no-placeholder",
       "\"\"C:\\Tools\\\xb1\xa8\xb8\xe6.exe\"\"\0C:\\Zuv\\TmpZuvFile.xls\0C:\\Windows"s},
      {"names/full-path", "C:\\Work\\Plan.XLS"},
      {"names/double-byte", "\xb1\xa8\xb8\xe6.\xce\xc4"},
      {"names/trail-backslash", "\x81\\.txt "},
      {"names/no-extension", "C:\\old.exe\\readme"},
  };
  for (const auto& [file, text] : texts) WriteBytes(root + file, text);
  return 0;
}
