/*
 * Routes the window's events to the unlocking of either a document or the program carried by the
 * executable. FormShow makes that choice from the first command-line argument, so it has to run
 * before OKButtonClick, which tells the two modes apart by documentPath_ alone. A name that is not
 * text ends the run before anything is recovered or opened.
 */
#include "app/PasswordForm.h"

#include <memory>

#include "app/document/Recovery.h"
#include "app/program/ProgramRun.h"
#include "app/shell/CommandLine.h"
#include "base/Texts.h"
#include "formats/Payload.h"
#include "registry/WriteFileDesc.h"

namespace selko {

// documentRun_ gets the member passwordKey_, not the parameter, so the key it refers to lives as
// long as the form. The member is declared before documentRun_ and is therefore built first.
TPasswordForm::TPasswordForm(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey)
    : platform_(platform),
      dialog_(dialog),
      passwordKey_(passwordKey),
      documentRun_(platform, dialog, passwordKey_) {}

void TPasswordForm::FormCreate() {
  // A path that cannot be carried unchanged is not recorded: FormShow refuses the run.
  if (platform_.processes.OwnNamesAreText()) {
    TWriteFileDesc record(platform_, RootKey::LocalMachine, "SOFTWARE\\Zuv",
                          platform_.processes.ExecutablePath());
    record.WriteToRegistry();
  }
  // Vista and later carry a font made for the screen.
  if (platform_.session.WindowsMajorVersion() > 5) dialog_.SetFontName(texts::kFontMicrosoftYaHei);
}

void TPasswordForm::FormShow() {
  if (!platform_.processes.OwnNamesAreText()) {
    dialog_.ShowError(texts::kNameNotText);
    dialog_.Terminate();
    return;
  }
  // Comes before the argument is looked at, so what earlier runs left behind is dealt with in both
  // modes.
  SweepReleasedDocuments(platform_, dialog_, passwordKey_);

  const std::string argument = FirstArgument(platform_.processes.CommandLine());
  if (argument.empty()) {
    executable_ = HoldExecutable(platform_.files, platform_.processes.ExecutablePath());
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

}  // namespace selko
