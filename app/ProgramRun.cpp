#include "app/ProgramRun.h"

#include <memory>
#include <optional>

#include "app/Launcher.h"
#include "app/Release.h"
#include "base/CodePage936Rules.h"
#include "base/Texts.h"
#include "cipher/PasswordCodec.h"
#include "formats/Container.h"
#include "formats/NameRules.h"
#include "formats/Payload.h"

namespace selko {
namespace {

// Windows starts a PE image under any name, but a batch file only under its own extension: a
// released batch program keeps ".bat" behind the program target, or it could never run.
std::string ReleasedProgramPath(const std::string& programTarget, const std::string& storedName) {
  return LowerCased(Extension(Trimmed(storedName))) == ".bat" ? programTarget + ".bat"
                                                              : programTarget;
}

}  // namespace

void UnlockProgram(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey) {
  const std::string executablePath = platform.system.ExecutablePath();
  const std::string payloadPath = PayloadPath(executablePath);
  const std::string programTarget = ProgramTarget(payloadPath);
  FileSystem& files = platform.files;

  bool extracted = false;
  {
    const std::unique_ptr<Progress> work = dialog.BeginWork();
    extracted = ExtractPayload(files, executablePath, payloadPath, work.get());
  }
  if (!extracted) {
    dialog.ShowError(texts::ReleaseFailure(executablePath));
    return;
  }

  // One reading of the container serves the password check and the release.
  std::optional<ContainerReader> reader;
  reader.emplace(files, payloadPath);
  std::string password;
  if (!reader->Failed()) DecodePassword(passwordKey, reader->Header().storedPassword, password);
  const std::string releasedProgram =
      ReleasedProgramPath(programTarget, reader->Failed() ? "" : reader->Header().name);
  auto deleteTemporaries = [&] {
    files.DeleteFile(payloadPath);
    files.DeleteFile(programTarget);
    if (releasedProgram != programTarget) files.DeleteFile(releasedProgram);
  };

  // A container that cannot be read ends like a wrong password: the dialog stays for another
  // try.
  if (reader->Failed() || dialog.PasswordText() != password) {
    reader.reset();
    dialog.ShowError(texts::kWrongPassword);
    dialog.FocusPassword();
    deleteTemporaries();
    return;
  }

  // Only a program counts: a container that releases a document has no program to run. The
  // program is created afresh, so that no earlier file's access rights carry over, and held from
  // its creation until it has run, so that no one else can change or replace it in between.
  files.DeleteFile(releasedProgram);
  Release release;
  {
    const std::unique_ptr<Progress> work = dialog.BeginWork();
    release = ReleaseContent(
        files, *reader, ReleasePlace{releasedProgram, DirectoryOf(executablePath)}, work.get());
  }
  reader.reset();
  std::unique_ptr<Stream> held;
  if (!release.failed && release.document.empty())
    held = files.HoldForReading(std::move(release.program), releasedProgram);
  if (!held) {
    dialog.ShowError(release.noSpace ? release.failureText
                                     : texts::ExtractionFailure(executablePath));
    dialog.FocusPassword();
    deleteTemporaries();
    return;
  }

  dialog.Hide();
  ProcessStart start;
  RunCommandLine(platform.system, "\"" + releasedProgram + "\"", true, start);
  held.reset();
  if (!start.started) dialog.ShowError(texts::StartFailure(start.program, start.reason));
  deleteTemporaries();
  dialog.Terminate();
}

}  // namespace selko
