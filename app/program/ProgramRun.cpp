#include "app/program/ProgramRun.h"

#include <memory>
#include <optional>

#include "app/run/MarkOfTheWeb.h"
#include "app/run/Release.h"
#include "app/run/RunFiles.h"
#include "app/shell/Launcher.h"
#include "base/CodePage936Rules.h"
#include "base/PathRules.h"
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
  return LowerCased(CodePage936Extension(Trimmed(storedName))) == ".bat" ? programTarget + ".bat"
                                                                         : programTarget;
}

}  // namespace

void UnlockProgram(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey,
                   Stream* executable) {
  const std::string executablePath = platform.processes.ExecutablePath();
  const std::string payloadPath = PayloadPath(executablePath);
  const std::string programTarget = ProgramTarget(payloadPath);
  FileSystem& files = platform.files;

  // The container is copied out once, into a file made afresh that no one else may open, and the
  // password is checked and the program released from that one copy: no one can put another
  // container in its place in between. A payload file of an earlier run goes first; a file put
  // under the name after that makes the copy fail rather than be read.
  files.DeleteFile(payloadPath);
  std::unique_ptr<Stream> payload;
  if (executable) {
    const std::unique_ptr<Progress> work = dialog.BeginWork();
    payload = ExtractPayloadToNewFile(files, *executable, payloadPath, work.get());
  }
  if (!payload) {
    dialog.ShowError(texts::ReleaseFailure(executablePath));
    return;
  }

  // One reading of the container serves the password check and the release.
  std::optional<ContainerReader> reader;
  reader.emplace(*payload);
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
    payload.reset();
    dialog.ShowError(texts::kWrongPassword);
    dialog.FocusPassword();
    deleteTemporaries();
    return;
  }

  // Only a program counts: a container that would release a document has no program to run,
  // and its document, of whatever type the container names, is not written beside the module.
  if (!IsProgramExtension(ReleasedExtension(reader->Header().name))) {
    reader.reset();
    payload.reset();
    dialog.ShowError(texts::ExtractionFailure(executablePath));
    dialog.FocusPassword();
    deleteTemporaries();
    return;
  }

  // The program is created afresh, so that no earlier file's access rights carry over, and held
  // from its creation until it has run, so that no one else can change or replace it in between.
  // It carries the protected program's mark of the web, so that the program itself, and what it
  // asks the system, still see where it came from.
  files.DeleteFile(releasedProgram);
  Release release;
  {
    const std::unique_ptr<Progress> work = dialog.BeginWork();
    release = ReleaseContent(
        files, *reader, ReleasePlace{releasedProgram, DirectoryOf(executablePath)}, work.get());
  }
  reader.reset();
  std::unique_ptr<Stream> held;
  if (!release.failed) {
    PassOnMarkOfTheWeb(files, executablePath, releasedProgram);
    held = files.HoldForReading(std::move(release.program), releasedProgram);
  }
  // The payload has served once the program is held. Its file stays until the run ends, but no
  // longer blocks a second start of the same program, which then meets the held program instead.
  payload.reset();
  if (!held) {
    dialog.ShowError(release.noSpace ? release.failureText
                                     : texts::ExtractionFailure(executablePath));
    dialog.FocusPassword();
    deleteTemporaries();
    return;
  }

  dialog.Hide();
  ProcessStart start;
  RunCommandLine(platform, "\"" + releasedProgram + "\"", true, start);
  held.reset();
  if (!start.started) dialog.ShowError(texts::StartFailure(start.program, start.reason));
  deleteTemporaries();
  dialog.Terminate();
}

}  // namespace selko
