// Every text that the user sees, in one catalog: the dialog's captions and fonts, the message
// boxes' texts, the container reader's failure texts and the messages raised with Error. The
// Chinese texts are the exact bytes of code page 936, with the UTF-8 text in the comment above
// each; the window converts them to UTF-16 when it shows them, so they read correctly whatever
// the system's ANSI code page is. A unit test compares every text with its original byte for
// byte.
//
// A text that names a file or a program is a template: %1, %2 mark where Fill puts the names.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace selko::texts {

// Returns `templ` with each %1 replaced by values[0], each %2 by values[1], and so on; a '%' not
// followed by the number of a given value stays as it is. The markers are found byte by byte,
// which is safe in code page 936: a double-byte character's second byte is never below 0x40, and
// '%' (0x25) and the digits (0x30 to 0x39) are, so a marker can never be the end of a Chinese
// character. The values are copied, not searched, so a path that holds "%2" stays intact.
inline std::string Fill(std::string_view templ, std::initializer_list<std::string_view> values) {
  std::string text;
  text.reserve(templ.size());
  for (std::size_t i = 0; i < templ.size(); ++i) {
    const bool marker = templ[i] == '%' && i + 1 < templ.size() && templ[i + 1] >= '1' &&
                        templ[i + 1] < '1' + static_cast<int>(values.size());
    if (marker) {
      text += values.begin()[templ[i + 1] - '1'];
      ++i;
    } else {
      text += templ[i];
    }
  }
  return text;
}

// The catalog is kept out of clang-format's reach so that each text stays one unit: its string
// literals are split between characters, never inside one, and its original stays on one line.
// clang-format off

// ---- The password dialog and the application window ----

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

// The dialog's font, and the one it takes on systems after Windows XP.
// 宋体
inline constexpr char kFontSimSun[] = "\xCB\xCE\xCC\xE5";

// 微软雅黑
inline constexpr char kFontMicrosoftYaHei[] = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA";

// ---- The message boxes of the unlock flows ----

// Caption of the unlock flows' message boxes.
inline constexpr char kMessageCaption[] = "Selko";

// %1: the running executable's path.
// 错误！Selko释放加密文件失败，“%1”可能已被损坏。
inline constexpr char kReleaseFailure[] =
    "\xB4\xED\xCE\xF3\xA3\xA1Selko\xCA\xCD\xB7\xC5\xBC\xD3\xC3\xDC\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC"
    "\xA3\xAC\xA1\xB0%1\xA1\xB1\xBF\xC9\xC4\xDC\xD2\xD1\xB1\xBB\xCB\xF0\xBB\xB5\xA1\xA3";

// 错误：输入的运行口令不正确，请确定后重新输入。
inline constexpr char kWrongPassword[] =
    "\xB4\xED\xCE\xF3\xA3\xBA\xCA\xE4\xC8\xEB\xB5\xC4\xD4\xCB\xD0\xD0\xBF\xDA\xC1\xEE\xB2\xBB"
    "\xD5\xFD\xC8\xB7\xA3\xAC\xC7\xEB\xC8\xB7\xB6\xA8\xBA\xF3\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB"
    "\xA1\xA3";

// %1: the running executable's path.
// 错误：Selko解压缩加密文件失败，“%1”可能已被损坏。
inline constexpr char kExtractionFailure[] =
    "\xB4\xED\xCE\xF3\xA3\xBASelko\xBD\xE2\xD1\xB9\xCB\xF5\xBC\xD3\xC3\xDC\xCE\xC4\xBC\xFE\xCA\xA7"
    "\xB0\xDC\xA3\xAC\xA1\xB0%1\xA1\xB1\xBF\xC9\xC4\xDC\xD2\xD1\xB1\xBB\xCB\xF0\xBB\xB5\xA1\xA3";

// 错误！输入的运行口令不正确，请确定后重新输入。
inline constexpr char kDocumentWrongPassword[] =
    "\xB4\xED\xCE\xF3\xA3\xA1\xCA\xE4\xC8\xEB\xB5\xC4\xD4\xCB\xD0\xD0\xBF\xDA\xC1\xEE\xB2\xBB"
    "\xD5\xFD\xC8\xB7\xA3\xAC\xC7\xEB\xC8\xB7\xB6\xA8\xBA\xF3\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB"
    "\xA1\xA3";

// 错误！Selko解压缩加密文件失败，文件可能已被损坏。
inline constexpr char kDocumentExtractionFailure[] =
    "\xB4\xED\xCE\xF3\xA3\xA1Selko\xBD\xE2\xD1\xB9\xCB\xF5\xBC\xD3\xC3\xDC\xCE\xC4\xBC\xFE\xCA\xA7"
    "\xB0\xDC\xA3\xAC\xCE\xC4\xBC\xFE\xBF\xC9\xC4\xDC\xD2\xD1\xB1\xBB\xCB\xF0\xBB\xB5\xA1\xA3";

// A document run could not write the recovery record that lets a later start put the edits
// back should the run end abnormally: the document is not opened.
// 错误！无法创建恢复记录，为保护您的修改，文档没有打开。
inline constexpr char kNoRecoveryRecord[] =
    "\xB4\xED\xCE\xF3\xA3\xA1\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8\xBB\xD6\xB8\xB4\xBC\xC7\xC2\xBC\xA3\xAC"
    "\xCE\xAA\xB1\xA3\xBB\xA4\xC4\xFA\xB5\xC4\xD0\xDE\xB8\xC4\xA3\xAC\xCE\xC4\xB5\xB5\xC3\xBB\xD3\xD0"
    "\xB4\xF2\xBF\xAA\xA1\xA3";

// Shown when the executable carries no valid password key.
// 无法读取本模块的密码密钥，模块无法运行。
inline constexpr char kPasswordKeyMissing[] =
    "\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xB1\xBE\xC4\xA3\xBF\xE9\xB5\xC4\xC3\xDC\xC2\xEB\xC3\xDC"
    "\xD4\xBF\xA3\xAC\xC4\xA3\xBF\xE9\xCE\xDE\xB7\xA8\xD4\xCB\xD0\xD0\xA1\xA3";

// Shown when the document's application gave nothing to wait for: the shell started no process
// of its own, or the started program ended at once and left the document unchanged, as one does
// that hands the document to an instance already running. The user says when it is done with.
// 文档已在其他程序中打开。编辑完毕并关闭该文档后，请点击“确定”，文档将被重新加密。
inline constexpr char kShellOpenedNotice[] =
    "\xCE\xC4\xB5\xB5\xD2\xD1\xD4\xDA\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xD6\xD0\xB4\xF2\xBF\xAA"
    "\xA1\xA3\xB1\xE0\xBC\xAD\xCD\xEA\xB1\xCF\xB2\xA2\xB9\xD8\xB1\xD5\xB8\xC3\xCE\xC4\xB5\xB5"
    "\xBA\xF3\xA3\xAC\xC7\xEB\xB5\xE3\xBB\xF7\xA1\xB0\xC8\xB7\xB6\xA8\xA1\xB1\xA3\xAC\xCE\xC4"
    "\xB5\xB5\xBD\xAB\xB1\xBB\xD6\xD8\xD0\xC2\xBC\xD3\xC3\xDC\xA1\xA3";

// Shown when a document could not be protected again and its edits were kept elsewhere.
// %1: where the edits are.
// 错误！文档无法重新加密，您的修改已保存在“%1”。
inline constexpr char kEditsKept[] =
    "\xB4\xED\xCE\xF3\xA3\xA1\xCE\xC4\xB5\xB5\xCE\xDE\xB7\xA8\xD6\xD8\xD0\xC2\xBC\xD3\xC3\xDC"
    "\xA3\xAC\xC4\xFA\xB5\xC4\xD0\xDE\xB8\xC4\xD2\xD1\xB1\xA3\xB4\xE6\xD4\xDA\xA1\xB0%1\xA1\xB1"
    "\xA1\xA3";

// Shown when the container was changed by someone else while its document was open, so that
// the edits did not go back into it. %1: the container; %2: where the edits are.
// 错误！“%1”在编辑期间已被其他程序更改，您的修改没有写回，已保存在“%2”。
inline constexpr char kContainerChanged[] =
    "\xB4\xED\xCE\xF3\xA3\xA1\xA1\xB0%1\xA1\xB1\xD4\xDA\xB1\xE0\xBC\xAD\xC6\xDA\xBC\xE4\xD2\xD1"
    "\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xB8\xFC\xB8\xC4\xA3\xAC\xC4\xFA\xB5\xC4\xD0\xDE"
    "\xB8\xC4\xC3\xBB\xD3\xD0\xD0\xB4\xBB\xD8\xA3\xAC\xD2\xD1\xB1\xA3\xB4\xE6\xD4\xDA\xA1\xB0%2"
    "\xA1\xB1\xA1\xA3";

// Shown at start when the edits of a run that ended abnormally went back into their container.
// %1: the container.
// 上次打开文档时模块意外结束，您的修改已重新加密保存到“%1”。
inline constexpr char kRecoveredInto[] =
    "\xC9\xCF\xB4\xCE\xB4\xF2\xBF\xAA\xCE\xC4\xB5\xB5\xCA\xB1\xC4\xA3\xBF\xE9\xD2\xE2\xCD\xE2"
    "\xBD\xE1\xCA\xF8\xA3\xAC\xC4\xFA\xB5\xC4\xD0\xDE\xB8\xC4\xD2\xD1\xD6\xD8\xD0\xC2\xBC\xD3"
    "\xC3\xDC\xB1\xA3\xB4\xE6\xB5\xBD\xA1\xB0%1\xA1\xB1\xA1\xA3";

// Shown at start when the edits of a run that ended abnormally went back into their container,
// whose previous version is kept beside the released document. %1: the container; %2: where the
// previous version is.
// 上次打开文档时模块意外结束，您的修改已重新加密保存到“%1”，之前的版本保存在“%2”。
inline constexpr char kRecoveredIntoKeepingPrevious[] =
    "\xC9\xCF\xB4\xCE\xB4\xF2\xBF\xAA\xCE\xC4\xB5\xB5\xCA\xB1\xC4\xA3\xBF\xE9\xD2\xE2\xCD\xE2"
    "\xBD\xE1\xCA\xF8\xA3\xAC\xC4\xFA\xB5\xC4\xD0\xDE\xB8\xC4\xD2\xD1\xD6\xD8\xD0\xC2\xBC\xD3"
    "\xC3\xDC\xB1\xA3\xB4\xE6\xB5\xBD\xA1\xB0%1\xA1\xB1\xA3\xAC\xD6\xAE\xC7\xB0\xB5\xC4\xB0\xE6"
    "\xB1\xBE\xB1\xA3\xB4\xE6\xD4\xDA\xA1\xB0%2\xA1\xB1\xA1\xA3";

// Shown at start when the edits of a run that ended abnormally are kept elsewhere.
// %1: where the edits are.
// 上次打开文档时模块意外结束，您的修改已保存在“%1”。
inline constexpr char kRecoveredKept[] =
    "\xC9\xCF\xB4\xCE\xB4\xF2\xBF\xAA\xCE\xC4\xB5\xB5\xCA\xB1\xC4\xA3\xBF\xE9\xD2\xE2\xCD\xE2"
    "\xBD\xE1\xCA\xF8\xA3\xAC\xC4\xFA\xB5\xC4\xD0\xDE\xB8\xC4\xD2\xD1\xB1\xA3\xB4\xE6\xD4\xDA"
    "\xA1\xB0%1\xA1\xB1\xA1\xA3";

// Asked before a released document of a type that runs code is opened. %1: its stored name as
// shown (control characters removed, a long name shortened); %2: its type, the extension.
// 警告！文件“%1”的类型是“%2”，这种文件可以运行程序，打开它可能会危害您的计算机。只有在信任它的来源时才应打开。要打开这个文件吗？
inline constexpr char kRunsCodeQuestion[] =
    "\xBE\xAF\xB8\xE6\xA3\xA1\xCE\xC4\xBC\xFE\xA1\xB0%1\xA1\xB1\xB5\xC4\xC0\xE0\xD0\xCD"
    "\xCA\xC7\xA1\xB0%2\xA1\xB1\xA3\xAC\xD5\xE2\xD6\xD6\xCE\xC4\xBC\xFE\xBF\xC9\xD2\xD4\xD4\xCB"
    "\xD0\xD0\xB3\xCC\xD0\xF2\xA3\xAC\xB4\xF2\xBF\xAA\xCB\xFC\xBF\xC9\xC4\xDC\xBB\xE1\xCE\xA3"
    "\xBA\xA6\xC4\xFA\xB5\xC4\xBC\xC6\xCB\xE3\xBB\xFA\xA1\xA3\xD6\xBB\xD3\xD0\xD4\xDA\xD0\xC5"
    "\xC8\xCE\xCB\xFC\xB5\xC4\xC0\xB4\xD4\xB4\xCA\xB1\xB2\xC5\xD3\xA6\xB4\xF2\xBF\xAA\xA1\xA3"
    "\xD2\xAA\xB4\xF2\xBF\xAA\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xC2\xF0\xA3\xBF";

// Stands in the question above for the middle of a name too long to show whole.
// …
inline constexpr char kOmission[] = "\xA1\xAD";

// Shown when the system did not start a released program or a document's application.
// %1: the program; %2: the system's reason.
// 错误！Selko无法启动程序“%1”：%2
inline constexpr char kStartFailure[] =
    "\xB4\xED\xCE\xF3\xA3\xA1Selko\xCE\xDE\xB7\xA8\xC6\xF4\xB6\xAF\xB3\xCC\xD0\xF2\xA1\xB0%1"
    "\xA1\xB1\xA3\xBA%2";

// The reason for a program named without a folder that none of the searched folders holds.
// 系统文件夹和 PATH 所列的文件夹中都没有这个程序。
inline constexpr char kProgramNotInSystemFolders[] =
    "\xCF\xB5\xCD\xB3\xCE\xC4\xBC\xFE\xBC\xD0\xBA\xCD PATH \xCB\xF9\xC1\xD0\xB5\xC4\xCE\xC4"
    "\xBC\xFE\xBC\xD0\xD6\xD0\xB6\xBC\xC3\xBB\xD3\xD0\xD5\xE2\xB8\xF6\xB3\xCC\xD0\xF2\xA1\xA3";

// The reason for a program named with a folder but not by its full path: the system would look
// for it from the current folder, where a download may have put a program of the same name.
// 它的路径不完整，可能指向当前文件夹中的其他程序。
inline constexpr char kProgramPathNotFull[] =
    "\xCB\xFC\xB5\xC4\xC2\xB7\xBE\xB6\xB2\xBB\xCD\xEA\xD5\xFB\xA3\xAC\xBF\xC9\xC4\xDC\xD6\xB8"
    "\xCF\xF2\xB5\xB1\xC7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xD0\xB5\xC4\xC6\xE4\xCB\xFB\xB3\xCC"
    "\xD0\xF2\xA1\xA3";

// Shown when the content of a container is larger than the free space where it is to be
// released: nothing is written. %1: the folder.
// 错误！“%1”所在的磁盘空间不足，无法释放这个文件。
inline constexpr char kNotEnoughSpace[] =
    "\xB4\xED\xCE\xF3\xA3\xA1\xA1\xB0%1\xA1\xB1\xCB\xF9\xD4\xDA\xB5\xC4\xB4\xC5\xC5\xCC\xBF\xD5"
    "\xBC\xE4\xB2\xBB\xD7\xE3\xA3\xAC\xCE\xDE\xB7\xA8\xCA\xCD\xB7\xC5\xD5\xE2\xB8\xF6\xCE\xC4"
    "\xBC\xFE\xA1\xA3";

// ---- The container reader's failure texts, the result texts of ReadContainer ----

// 源文件不存在。
inline constexpr char kSourceMissingText[] =
    "\xD4\xB4\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA\xA1\xA3";

// 创建压缩文件流失败。
inline constexpr char kCompressedStreamFailedText[] =
    "\xB4\xB4\xBD\xA8\xD1\xB9\xCB\xF5\xCE\xC4\xBC\xFE\xC1\xF7\xCA\xA7\xB0\xDC\xA1\xA3";

// 文件未被压缩。
inline constexpr char kNotCompressedText[] =
    "\xCE\xC4\xBC\xFE\xCE\xB4\xB1\xBB\xD1\xB9\xCB\xF5\xA1\xA3";

// %1: the container's path.
// 创建源文件“%1”流失败。
inline constexpr char kSourceStreamFailedText[] =
    "\xB4\xB4\xBD\xA8\xD4\xB4\xCE\xC4\xBC\xFE\xA1\xB0%1\xA1\xB1\xC1\xF7\xCA\xA7\xB0\xDC\xA1\xA3";

// %1: the output's path.
// 创建目标文件“%1”流失败。
inline constexpr char kTargetStreamFailedText[] =
    "\xB4\xB4\xBD\xA8\xC4\xBF\xB1\xEA\xCE\xC4\xBC\xFE\xA1\xB0%1\xA1\xB1\xC1\xF7\xCA\xA7\xB0\xDC"
    "\xA1\xA3";

// ---- The messages raised with Error; the standard error box shows them as they are ----

// A stream could not read or write: the system refused, or (for the readers of the formats) the
// bytes ended before the layout did.
inline constexpr char kStreamReadError[] = "Stream read error";

inline constexpr char kStreamWriteError[] = "Stream write error";

// The zlib reader met damaged data: a bad block, a preset dictionary, a wrong Adler-32 value, or
// decompressed bytes beyond the declared end.
inline constexpr char kCompressedDataError[] = "Compressed data error";

// A container header field cannot belong to a container: a name or password text longer than
// kMaxContainerTextLength, or a content size below 1.
inline constexpr char kContainerHeaderError[] = "Invalid container header";

// RC6Init was given a key length outside 1 to 256 bytes.
inline constexpr char kRC6KeyLengthError[] = "RC6: Key length must be between 1 and 256 bytes";

// The registry refused to store the value %1.
inline constexpr char kSetDataError[] = "Failed to set data for '%1'";

// The registry refused to give the default value of the key %1.
inline constexpr char kGetDataError[] = "Failed to get data for '%1'";

// The default value of the key %1 is not text.
inline constexpr char kInvalidDataTypeError[] = "Invalid data type for '%1'";

// clang-format on

// The templates filled with their names, in the order of their markers.
inline std::string ReleaseFailure(std::string_view executablePath) {
  return Fill(kReleaseFailure, {executablePath});
}
inline std::string ExtractionFailure(std::string_view executablePath) {
  return Fill(kExtractionFailure, {executablePath});
}
inline std::string EditsKept(std::string_view path) {
  return Fill(kEditsKept, {path});
}
inline std::string ContainerChanged(std::string_view container, std::string_view kept) {
  return Fill(kContainerChanged, {container, kept});
}
inline std::string RecoveredInto(std::string_view container) {
  return Fill(kRecoveredInto, {container});
}
inline std::string RecoveredIntoKeepingPrevious(std::string_view container,
                                                std::string_view previous) {
  return Fill(kRecoveredIntoKeepingPrevious, {container, previous});
}
inline std::string RecoveredKept(std::string_view path) {
  return Fill(kRecoveredKept, {path});
}
inline std::string RunsCodeQuestion(std::string_view shownName, std::string_view extension) {
  return Fill(kRunsCodeQuestion, {shownName, extension});
}
inline std::string StartFailure(std::string_view program, std::string_view reason) {
  return Fill(kStartFailure, {program, reason});
}
inline std::string NotEnoughSpace(std::string_view folder) {
  return Fill(kNotEnoughSpace, {folder});
}
inline std::string SourceStreamFailedText(std::string_view containerPath) {
  return Fill(kSourceStreamFailedText, {containerPath});
}
inline std::string TargetStreamFailedText(std::string_view outputPath) {
  return Fill(kTargetStreamFailedText, {outputPath});
}
inline std::string SetDataError(std::string_view valueName) {
  return Fill(kSetDataError, {valueName});
}
inline std::string GetDataError(std::string_view keyPath) {
  return Fill(kGetDataError, {keyPath});
}
inline std::string InvalidDataTypeError(std::string_view keyPath) {
  return Fill(kInvalidDataTypeError, {keyPath});
}

}  // namespace selko::texts
