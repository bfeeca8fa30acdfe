// The unlock of a protected program: the module's own executable carries the program's
// container behind it.
#include "app/HeadUnit.h"
#include "base/CodePage936Rules.h"
#include "base/Texts.h"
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

void TPasswordForm::UnlockProgram() {
  const std::string executablePath = platform_.system.ExecutablePath();
  const std::string payloadPath = PayloadPath(executablePath);
  const std::string programTarget = ProgramTarget(payloadPath);
  FileSystem& files = platform_.files;

  bool extracted = false;
  {
    const std::unique_ptr<Progress> work = dialog_.BeginWork();
    extracted = ExtractPayload(files, executablePath, payloadPath, work.get());
  }
  if (!extracted) {
    dialog_.ShowError(texts::ReleaseFailure(executablePath));
    return;
  }

  const std::string storedPassword = ReadContainer(payloadPath, programTarget, kPasswordMode);
  const std::string releasedProgram = ReleasedProgramPath(programTarget, storedFileName_);
  auto deleteTemporaries = [&] {
    files.DeleteFile(payloadPath);
    files.DeleteFile(programTarget);
    if (releasedProgram != programTarget) files.DeleteFile(releasedProgram);
  };

  if (dialog_.PasswordText() != storedPassword) {
    dialog_.ShowError(texts::kWrongPassword);
    dialog_.FocusPassword();
    deleteTemporaries();
    return;
  }

  // Only a program counts: a container that releases a document has no program to run. The
  // program is created afresh, so that no earlier file's access rights carry over, and held from
  // its creation until it has run, so that no one else can change or replace it in between.
  files.DeleteFile(releasedProgram);
  std::unique_ptr<Stream> written;
  std::unique_ptr<Stream> held;
  const ContainerReadResult release =
      ReadContainerResult(payloadPath, releasedProgram, ContainerMode::Extract, &written);
  if (!release.failed && release.releasedDocument.empty())
    held = files.HoldForReading(std::move(written), releasedProgram);
  if (!held) {
    dialog_.ShowError(texts::ExtractionFailure(executablePath));
    dialog_.FocusPassword();
    deleteTemporaries();
    return;
  }

  dialog_.Hide();
  ProcessStart start;
  RunProcess("\"" + releasedProgram + "\"", true, start);
  held.reset();
  if (!start.started) dialog_.ShowError(texts::StartFailure(start.program, start.reason));
  deleteTemporaries();
  dialog_.Terminate();
}

}  // namespace selko
