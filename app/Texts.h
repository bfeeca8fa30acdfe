// Every text that the user sees, as the exact bytes of code page 936; the UTF-8 text stands in
// the comment above each. The window converts them from code page 936 to UTF-16 when it shows
// them, so they read correctly whatever the system's ANSI code page is.
#pragma once

#include <string>

namespace selko::texts {

// Taskbar entry and caption of the standard error box.
// Selko 密码确认
inline constexpr char kApplicationTitle[] = "Selko \xC3\xDC\xC2\xEB\xC8\xB7\xC8\xCF";

// 密码确认
inline constexpr char kDialogCaption[] = "\xC3\xDC\xC2\xEB\xC8\xB7\xC8\xCF";

// 此文件被设置了密码。
inline constexpr char kPromptCaption[] =
    "\xB4\xCB\xCE\xC4\xBC\xFE\xB1\xBB\xC9\xE8\xD6\xC3\xC1\xCB\xC3\xDC\xC2\xEB\xA1\xA3";

// 请输入密码：
inline constexpr char kPasswordLabelCaption[] = "\xC7\xEB\xCA\xE4\xC8\xEB\xC3\xDC\xC2\xEB\xA3\xBA";

// 确定
inline constexpr char kOKCaption[] = "\xC8\xB7\xB6\xA8";

// 取消
inline constexpr char kCancelCaption[] = "\xC8\xA1\xCF\xFB";

// 宋体
inline constexpr char kFontSimSun[] = "\xCB\xCE\xCC\xE5";

// 微软雅黑
inline constexpr char kFontMicrosoftYaHei[] = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA";

// Caption of the unlock flows' message boxes.
// Selko
inline constexpr char kMessageCaption[] = "Selko";

// 错误！Selko释放加密文件失败，“
inline constexpr char kReleaseFailurePrefix[] =
    "\xB4\xED\xCE\xF3\xA3\xA1Selko\xCA\xCD\xB7\xC5\xBC\xD3\xC3\xDC\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC"
    "\xA3\xAC\xA1\xB0";

// ”可能已被损坏。
inline constexpr char kDamagedSuffix[] =
    "\xA1\xB1\xBF\xC9\xC4\xDC\xD2\xD1\xB1\xBB\xCB\xF0\xBB\xB5\xA1\xA3";

// 错误：输入的运行口令不正确，请确定后重新输入。
inline constexpr char kWrongPassword[] =
    "\xB4\xED\xCE\xF3\xA3\xBA\xCA\xE4\xC8\xEB\xB5\xC4\xD4\xCB\xD0\xD0\xBF\xDA\xC1\xEE\xB2\xBB\xD5"
    "\xFD\xC8\xB7\xA3\xAC\xC7\xEB\xC8\xB7\xB6\xA8\xBA\xF3\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB\xA1\xA3";

// 错误：Selko解压缩加密文件失败，“
inline constexpr char kExtractionFailurePrefix[] =
    "\xB4\xED\xCE\xF3\xA3\xBASelko\xBD\xE2\xD1\xB9\xCB\xF5\xBC\xD3\xC3\xDC\xCE\xC4\xBC\xFE\xCA\xA7"
    "\xB0\xDC\xA3\xAC\xA1\xB0";

// 错误！输入的运行口令不正确，请确定后重新输入。
inline constexpr char kDocumentWrongPassword[] =
    "\xB4\xED\xCE\xF3\xA3\xA1\xCA\xE4\xC8\xEB\xB5\xC4\xD4\xCB\xD0\xD0\xBF\xDA\xC1\xEE\xB2\xBB\xD5"
    "\xFD\xC8\xB7\xA3\xAC\xC7\xEB\xC8\xB7\xB6\xA8\xBA\xF3\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB\xA1\xA3";

// 错误！Selko解压缩加密文件失败，文件可能已被损坏。
inline constexpr char kDocumentExtractionFailure[] =
    "\xB4\xED\xCE\xF3\xA3\xA1Selko\xBD\xE2\xD1\xB9\xCB\xF5\xBC\xD3\xC3\xDC\xCE\xC4\xBC\xFE\xCA\xA7"
    "\xB0\xDC\xA3\xAC\xCE\xC4\xBC\xFE\xBF\xC9\xC4\xDC\xD2\xD1\xB1\xBB\xCB\xF0\xBB\xB5\xA1\xA3";

// Shown when the executable carries no valid password key.
// 无法读取本模块的密码密钥，模块无法运行。
inline constexpr char kPasswordKeyMissing[] =
    "\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xB1\xBE\xC4\xA3\xBF\xE9\xB5\xC4\xC3\xDC\xC2\xEB\xC3\xDC\xD4"
    "\xBF\xA3\xAC\xC4\xA3\xBF\xE9\xCE\xDE\xB7\xA8\xD4\xCB\xD0\xD0\xA1\xA3";

// Shown when the document's application gave nothing to wait for: the shell started no process
// of its own, or the started program ended at once and left the document unchanged, as one does
// that hands the document to an instance already running. The user says when it is done with.
// 文档已在其他程序中打开。编辑完毕并关闭该文档后，请点击“确定”，文档将被重新加密。
inline constexpr char kShellOpenedNotice[] =
    "\xCE\xC4\xB5\xB5\xD2\xD1\xD4\xDA\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xD6\xD0\xB4\xF2\xBF\xAA"
    "\xA1\xA3\xB1\xE0\xBC\xAD\xCD\xEA\xB1\xCF\xB2\xA2\xB9\xD8\xB1\xD5\xB8\xC3\xCE\xC4\xB5\xB5"
    "\xBA\xF3\xA3\xAC\xC7\xEB\xB5\xE3\xBB\xF7\xA1\xB0\xC8\xB7\xB6\xA8\xA1\xB1\xA3\xAC\xCE\xC4"
    "\xB5\xB5\xBD\xAB\xB1\xBB\xD6\xD8\xD0\xC2\xBC\xD3\xC3\xDC\xA1\xA3";

// Shown when a document could not be protected again and its edits were kept elsewhere:
// 错误！文档无法重新加密，您的修改已保存在“<path>”。
inline constexpr char kEditsKeptPrefix[] =
    "\xB4\xED\xCE\xF3\xA3\xA1\xCE\xC4\xB5\xB5\xCE\xDE\xB7\xA8\xD6\xD8\xD0\xC2\xBC\xD3\xC3\xDC\xA3"
    "\xAC\xC4\xFA\xB5\xC4\xD0\xDE\xB8\xC4\xD2\xD1\xB1\xA3\xB4\xE6\xD4\xDA\xA1\xB0";
inline constexpr char kEditsKeptSuffix[] = "\xA1\xB1\xA1\xA3";

// Shown when the container was changed by someone else while its document was open, so that
// the edits did not go back into it:
// 错误！“<container>”在编辑期间已被其他程序更改，您的修改没有写回，已保存在“<path>”。
inline constexpr char kContainerChangedPrefix[] = "\xB4\xED\xCE\xF3\xA3\xA1\xA1\xB0";
inline constexpr char kContainerChangedMiddle[] =
    "\xA1\xB1\xD4\xDA\xB1\xE0\xBC\xAD\xC6\xDA\xBC\xE4\xD2\xD1\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC"
    "\xD0\xF2\xB8\xFC\xB8\xC4\xA3\xAC\xC4\xFA\xB5\xC4\xD0\xDE\xB8\xC4\xC3\xBB\xD3\xD0\xD0\xB4"
    "\xBB\xD8\xA3\xAC\xD2\xD1\xB1\xA3\xB4\xE6\xD4\xDA\xA1\xB0";

// Shown at start when the edits of a run that ended abnormally went back into their container:
// 上次打开文档时模块意外结束，您的修改已重新加密保存到“<container>”。
inline constexpr char kRecoveredIntoPrefix[] =
    "\xC9\xCF\xB4\xCE\xB4\xF2\xBF\xAA\xCE\xC4\xB5\xB5\xCA\xB1\xC4\xA3\xBF\xE9\xD2\xE2\xCD\xE2"
    "\xBD\xE1\xCA\xF8\xA3\xAC\xC4\xFA\xB5\xC4\xD0\xDE\xB8\xC4\xD2\xD1\xD6\xD8\xD0\xC2\xBC\xD3"
    "\xC3\xDC\xB1\xA3\xB4\xE6\xB5\xBD\xA1\xB0";

// Shown at start when the edits of a run that ended abnormally are kept elsewhere:
// 上次打开文档时模块意外结束，您的修改已保存在“<path>”。
inline constexpr char kRecoveredKeptPrefix[] =
    "\xC9\xCF\xB4\xCE\xB4\xF2\xBF\xAA\xCE\xC4\xB5\xB5\xCA\xB1\xC4\xA3\xBF\xE9\xD2\xE2\xCD\xE2"
    "\xBD\xE1\xCA\xF8\xA3\xAC\xC4\xFA\xB5\xC4\xD0\xDE\xB8\xC4\xD2\xD1\xB1\xA3\xB4\xE6\xD4\xDA"
    "\xA1\xB0";

// Asked before a released document of a type that runs code is opened:
// 警告！文件“<stored
// name>”可以运行程序，打开它可能会危害您的计算机。只有在信任它的来源时才应打开。要打开这个文件吗？
inline constexpr char kRunsCodeQuestionPrefix[] =
    "\xBE\xAF\xB8\xE6\xA3\xA1\xCE\xC4\xBC\xFE\xA1\xB0";
inline constexpr char kRunsCodeQuestionSuffix[] =
    "\xA1\xB1\xBF\xC9\xD2\xD4\xD4\xCB\xD0\xD0\xB3\xCC\xD0\xF2\xA3\xAC\xB4\xF2\xBF\xAA\xCB\xFC\xBF"
    "\xC9"
    "\xC4\xDC\xBB\xE1\xCE\xA3\xBA\xA6\xC4\xFA\xB5\xC4\xBC\xC6\xCB\xE3\xBB\xFA\xA1\xA3\xD6\xBB\xD3"
    "\xD0"
    "\xD4\xDA\xD0\xC5\xC8\xCE\xCB\xFC\xB5\xC4\xC0\xB4\xD4\xB4\xCA\xB1\xB2\xC5\xD3\xA6\xB4\xF2\xBF"
    "\xAA"
    "\xA1\xA3\xD2\xAA\xB4\xF2\xBF\xAA\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xC2\xF0\xA3\xBF";

// Shown when the system did not start a released program or a document's application:
// 错误！Selko无法启动程序“<program>”：<the system's reason>
inline constexpr char kStartFailurePrefix[] =
    "\xB4\xED\xCE\xF3\xA3\xA1Selko\xCE\xDE\xB7\xA8\xC6\xF4\xB6\xAF\xB3\xCC\xD0\xF2\xA1\xB0";
inline constexpr char kStartFailureMiddle[] = "\xA1\xB1\xA3\xBA";

// The reason for a program named without a folder that none of the searched folders holds:
// 系统文件夹和 PATH 所列的文件夹中都没有这个程序。
inline constexpr char kProgramNotInSystemFolders[] =
    "\xCF\xB5\xCD\xB3\xCE\xC4\xBC\xFE\xBC\xD0\xBA\xCD PATH \xCB\xF9\xC1\xD0\xB5\xC4\xCE\xC4\xBC\xFE"
    "\xBC\xD0\xD6\xD0\xB6\xBC\xC3\xBB\xD3\xD0\xD5\xE2\xB8\xF6\xB3\xCC\xD0\xF2\xA1\xA3";

// The program unlock's messages that name the running executable.
inline std::string ReleaseFailure(const std::string& executablePath) {
  return kReleaseFailurePrefix + executablePath + kDamagedSuffix;
}
inline std::string ExtractionFailure(const std::string& executablePath) {
  return kExtractionFailurePrefix + executablePath + kDamagedSuffix;
}

inline std::string EditsKept(const std::string& path) {
  return kEditsKeptPrefix + path + kEditsKeptSuffix;
}
inline std::string ContainerChanged(const std::string& container, const std::string& kept) {
  return kContainerChangedPrefix + container + kContainerChangedMiddle + kept + kEditsKeptSuffix;
}
inline std::string RecoveredInto(const std::string& container) {
  return kRecoveredIntoPrefix + container + kEditsKeptSuffix;
}
inline std::string RecoveredKept(const std::string& path) {
  return kRecoveredKeptPrefix + path + kEditsKeptSuffix;
}

inline std::string RunsCodeQuestion(const std::string& storedName) {
  return kRunsCodeQuestionPrefix + storedName + kRunsCodeQuestionSuffix;
}

inline std::string StartFailure(const std::string& program, const std::string& reason) {
  return kStartFailurePrefix + program + kStartFailureMiddle + reason;
}

}  // namespace selko::texts
