#include "app/PasswordForm.h"

#include <memory>

#include "app/CommandLine.h"
#include "app/Launcher.h"
#include "app/ProgramRun.h"
#include "app/ProtectFile.h"
#include "app/Recovery.h"
#include "app/Release.h"
#include "app/ReleaseFolder.h"
#include "app/RunFiles.h"
#include "base/PathRules.h"
#include "base/Texts.h"
#include "cipher/PasswordCodec.h"
#include "formats/Container.h"
#include "formats/NameRules.h"
#include "formats/Payload.h"
#include "platform/TextEncoding.h"
#include "registry/WriteFileDesc.h"

namespace selko {

TPasswordForm::TPasswordForm(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey)
    : platform_(platform),
      dialog_(dialog),
      passwordKey_(passwordKey),
      documentRun_(platform, dialog, passwordKey_) {}

void TPasswordForm::FormCreate() {
  {
    TWriteFileDesc record(platform_, RootKey::LocalMachine, "SOFTWARE\\Zuv",
                          platform_.system.ExecutablePath());
    record.WriteToRegistry();
  }
  // Vista and later carry a font made for the screen.
  if (platform_.system.WindowsMajorVersion() > 5) dialog_.SetFontName(texts::kFontMicrosoftYaHei);
}

void TPasswordForm::FormShow() {
  SweepReleasedDocuments(platform_, dialog_, passwordKey_);

  const std::string argument = FirstArgument(platform_.system.CommandLine());
  if (argument.empty()) {
    executable_ = HoldExecutable(platform_.files, platform_.system.ExecutablePath());
    return;
  }
  if (platform_.files.FileExists(argument)) {
    documentPath_ = argument;
  } else {
    dialog_.Terminate();
  }
}

void TPasswordForm::OKButtonClick() {
  if (!documentPath_.empty()) {
    documentRun_.Unlock(documentPath_);
  } else {
    UnlockProgram(platform_, dialog_, passwordKey_, executable_.get());
  }
}

void TPasswordForm::CancelButtonClick() {
  dialog_.Close();
}

void TPasswordForm::PasswordLabeledEditKeyPress(char& key) {
  if (key == '\r') OKButtonClick();
}

void TPasswordForm::EndSession() {
  documentRun_.EndSession();
}

bool TPasswordForm::RunProcess(const std::string& commandLine, bool wait) {
  ProcessStart start;
  return RunProcess(commandLine, wait, start);
}

bool TPasswordForm::RunProcess(const std::string& commandLine, bool wait, ProcessStart& start) {
  return RunCommandLine(platform_, commandLine, wait, start);
}

void TPasswordForm::EncodePassword(const std::string& password, std::string& result) const {
  selko::EncodePassword(passwordKey_, password, result);
}

void TPasswordForm::DecodePassword(const std::string& stored, std::string& result) const {
  selko::DecodePassword(passwordKey_, stored, result);
}

std::string TPasswordForm::ReadContainer(const std::string& containerPath,
                                         const std::string& programPath, int32_t mode) {
  const bool passwordMode = mode == kPasswordMode;
  // Only extract mode moves a whole content.
  const std::unique_ptr<Progress> work = passwordMode ? nullptr : dialog_.BeginWork();
  ContainerReader reader(platform_.files, containerPath);
  // The result text is code page 936, like the password that it stands in place of.
  if (reader.Failed()) return CodePage936FromUtf8(reader.FailureText());
  storedFileName_ = reader.Header().name;
  if (passwordMode) {
    std::string password;
    DecodePassword(reader.Header().storedPassword, password);
    return password;
  }
  // A document goes into the per-user folder, in place of the one that an earlier reading
  // released there under the same name.
  const std::string directory = ChooseReleaseDirectory(platform_);
  if (directory.empty() && !IsProgramExtension(Extension(Trimmed(storedFileName_))))
    return CodePage936FromUtf8(texts::kNoPrivateFolder);
  ReleasePlace place;
  place.programPath = programPath;
  place.directory = directory;
  place.replacesEarlierDocument = true;
  const Release release = ReleaseContent(platform_.files, reader, place, work.get());
  if (release.failed) return CodePage936FromUtf8(release.failureText);
  if (release.document.empty()) return std::string(kReleasedProgramResult);
  return std::string(kReleasedDocumentPrefix) + release.document;
}

bool TPasswordForm::WriteContainer(const std::string& sourcePath, const std::string& containerPath,
                                   const std::string& storedPassword) {
  const std::unique_ptr<Progress> work = dialog_.BeginWork();
  return WriteContainerFile(platform_.files, sourcePath, containerPath, storedPassword,
                            storedFileName_, work.get());
}

bool TPasswordForm::ProtectFile(const std::string& path, const std::string& password) {
  return selko::ProtectFile(platform_, dialog_, passwordKey_, path, password, storedFileName_);
}

}  // namespace selko
