// A dialog for running the flows without a window, as the benchmark and the test programs do:
// its password box holds the text it was made with, it answers No to every warning, works
// without showing progress and opens nothing. It shows no message either, but keeps the text of
// the last error or fault so that the caller can tell that the run failed.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "app/run/Dialog.h"

namespace selko {

class NoDialog final : public Dialog {
 public:
  explicit NoDialog(std::string password = {}) : password_(std::move(password)) {}

  // The text of the last error or fault the flows wanted to show; empty when there was none.
  const std::string& LastError() const { return lastError_; }

  std::string PasswordText() override { return password_; }
  void ShowError(const std::string& text) override { lastError_ = text; }
  void ShowFault(const std::string& text) override { lastError_ = text; }
  void ShowNotice(const std::string&) override {}
  void ShowNoticeWhile(const std::string&, std::function<bool()>) override {}
  bool AskWarning(const std::string&) override { return false; }
  void FocusPassword() override {}
  void Hide() override {}
  std::unique_ptr<Progress> BeginWork() override { return nullptr; }
  void Close() override {}
  void Terminate() override {}
  void ProcessMessages() override {}
  std::unique_ptr<StartedProcess> OpenWithShell(const std::string&) override { return nullptr; }
  void SetFontName(const std::string&) override {}

 private:
  std::string password_;
  std::string lastError_;
};

}  // namespace selko
