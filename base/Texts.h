// Every text that the user sees, in one catalog: the dialog's captions and fonts, the message
// boxes' texts, the container reader's failure texts and the messages raised with Error. The texts
// are UTF-8, the module's encoding inside, so that a path of any name fills a template as it is;
// the window converts them to UTF-16 when it shows them, so they read correctly whatever the
// system's ANSI code page is. Where a text meets what the formats fix (ReadContainer's result
// texts, which stand in place of a stored password) it is converted to code page 936; a unit test
// compares the code page 936 form of every text with the product's bytes, byte for byte.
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
// which is safe in UTF-8: every byte of a character beyond ASCII is 0x80 or above, so a marker
// can never be part of one. The values are copied, not searched, so a path that holds "%2" stays
// intact.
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
// literals are split between characters, never inside one.
// clang-format off

// ---- The password dialog and the application window ----

// Taskbar entry and caption of the standard error box.
inline constexpr char kApplicationTitle[] = "Selko 密码确认";

inline constexpr char kDialogCaption[] = "密码确认";

inline constexpr char kPromptCaption[] = "此文件被设置了密码。";

inline constexpr char kPasswordLabelCaption[] = "请输入密码：";

inline constexpr char kOKCaption[] = "确定";

inline constexpr char kCancelCaption[] = "取消";

// The dialog's font, and the one it takes on systems after Windows XP.
inline constexpr char kFontSimSun[] = "宋体";

inline constexpr char kFontMicrosoftYaHei[] = "微软雅黑";

// ---- The message boxes of the unlock flows ----

// Caption of the unlock flows' message boxes.
inline constexpr char kMessageCaption[] = "Selko";

// %1: the running executable's path.
inline constexpr char kReleaseFailure[] = "错误！Selko释放加密文件失败，“%1”可能已被损坏。";

inline constexpr char kWrongPassword[] = "错误：输入的运行口令不正确，请确定后重新输入。";

// %1: the running executable's path.
inline constexpr char kExtractionFailure[] = "错误：Selko解压缩加密文件失败，“%1”可能已被损坏。";

inline constexpr char kDocumentWrongPassword[] = "错误！输入的运行口令不正确，请确定后重新输入。";

inline constexpr char kDocumentExtractionFailure[] = "错误！Selko解压缩加密文件失败，文件可能已被损坏。";

// A document run could not write the recovery record that lets a later start put the edits
// back should the run end abnormally: the document is not opened.
inline constexpr char kNoRecoveryRecord[] = "错误！无法创建恢复记录，为保护您的修改，文档没有打开。";

// A document run found no folder that only the current user can reach (the system names no local
// application data folder, or the folder cannot be made there): the document is not released
// into a folder that others may read.
inline constexpr char kNoPrivateFolder[] = "错误！无法创建只有您能访问的文件夹，为保护文档内容，文档没有打开。";

// The module's own path or the file it was given holds a character that the module cannot carry
// unchanged (a name that only the file system accepts): nothing is opened, released or recorded,
// so that no other file of a similar name takes its place.
inline constexpr char kNameNotText[] = "错误！文件名中含有无法识别的字符，为保护文件内容，文件没有打开。";

// Shown when the executable carries no valid password key.
inline constexpr char kPasswordKeyMissing[] = "无法读取本模块的密码密钥，模块无法运行。";

// Shown when the document's application gave nothing to wait for: the shell started no process
// of its own, or the started program ended at once and left the document unchanged, as one does
// that hands the document to an instance already running. The user says when it is done with,
// unless the box closes first, when the editor's signs say so.
inline constexpr char kShellOpenedNotice[] = "文档已在其他程序中打开。编辑完毕并关闭该文档后，请点击“确定”，文档将被重新加密。如果文档已经关闭，请直接点击“确定”。";

// Shown as a document is released when its container cannot take the edits back at all (a
// read-only file, a share or folder that refuses the replace): the document still opens.
// %1: the container.
inline constexpr char kContainerNotWritable[] =
    "注意！“%1”无法写入（文件是只读的，或者所在位置不允许替换文件），修改无法保存回这个文件。"
    "您仍可以查看文档；如果修改了文档，关闭后修改将另行保存，届时会告诉您保存的位置。";

// Shown when a document could not be protected again and its edits were kept elsewhere.
// %1: the container that the edits belong to; %2: where the edits are.
inline constexpr char kEditsKept[] = "错误！文档无法重新加密，您对“%1”的修改已保存在“%2”。";

// Shown when a file that the editor saved beside the released document under another name was
// protected into a container of its own. %1: the container that the document was released from;
// %2: the saved file's name; %3: the new container.
inline constexpr char kSavedBesideProtected[] = "您编辑“%1”时另存的文件“%2”已加密保存为“%3”。";

// Shown when protecting a document again would have filled the disk, so that its edits were
// kept as they are. %1: the container that the edits belong to; %2: where the edits are.
inline constexpr char kEditsKeptNoSpace[] = "错误！磁盘空间不足，文档无法重新加密，您对“%1”的修改已保存在“%2”。";

// Shown when the container was changed by someone else while its document was open, so that
// the edits did not go back into it. %1: the container; %2: where the edits are.
inline constexpr char kContainerChanged[] = "错误！“%1”在编辑期间已被其他程序更改，您的修改没有写回，已保存在“%2”。";

// Shown at start when a document was saved again after the run that released it had ended, so
// that nothing names its container any more. %1: where the edits are.
inline constexpr char kUnaccountedSaveKept[] =
    "打开的文档在模块结束后又被保存，这些修改已保存在“%1”。";

// Shown at start when the edits of a run that ended abnormally went back into their container.
// %1: the container.
inline constexpr char kRecoveredInto[] = "上次打开文档时模块意外结束，您的修改已重新加密保存到“%1”。";

// Shown at start when the edits of a run that ended abnormally went back into their container,
// whose previous version is kept beside the released document. %1: the container; %2: where the
// previous version is.
inline constexpr char kRecoveredIntoKeepingPrevious[] =
    "上次打开文档时模块意外结束，您的修改已重新加密保存到“%1”，之前的版本"
    "保存在“%2”。";

// Shown at start when the edits of a run that ended abnormally are kept elsewhere.
// %1: the container that the edits belong to; %2: where the edits are.
inline constexpr char kRecoveredKept[] = "上次打开文档时模块意外结束，您对“%1”的修改已保存在“%2”。";

// Shown once at start when the container of a run that ended abnormally cannot be reached (its
// drive or network share is away, or it is no longer there): the edits wait for it.
// %1: the container that the edits belong to; %2: where the edits are.
inline constexpr char kRecoveryContainerAway[] =
    "上次打开文档时模块意外结束，“%1”目前无法访问（所在的磁盘或网络共享不可用），"
    "您对它的修改保存在“%2”。恢复访问后再打开加密文件时，这些修改将重新加密保存，届时会再通知您。";

// Asked before a released document of a type that runs code is opened. %1: its stored name as
// shown (control characters removed, a long name shortened); %2: its type, the extension.
inline constexpr char kRunsCodeQuestion[] =
    "警告！文件“%1”的类型是“%2”，这种文件可以运行程序，打开它可能会危害您的计算机。"
    "只有在信任它的来源时才应打开。要打开这个文件吗？";

// Stands in the question above for the middle of a name too long to show whole.
inline constexpr char kOmission[] = "…";

// Shown when the system did not start a released program or a document's application.
// %1: the program; %2: the system's reason.
inline constexpr char kStartFailure[] = "错误！Selko无法启动程序“%1”：%2";

// The reason for a program named without a folder that none of the searched folders holds.
inline constexpr char kProgramNotInSystemFolders[] = "系统文件夹和 PATH 所列的文件夹中都没有这个程序。";

// The reason for a program named with its folder where no file is, also for an unquoted program
// with a folder that names no ".exe": no other file is ever started in its place.
inline constexpr char kProgramNotFound[] = "没有找到这个程序。";

// The reason for a program named with a folder but not by its full path: the system would look
// for it from the current folder, where a download may have put a program of the same name.
inline constexpr char kProgramPathNotFull[] = "它的路径不完整，可能指向当前文件夹中的其他程序。";

// Shown when the content of a container is larger than the free space where it is to be
// released: nothing is written. %1: the folder.
inline constexpr char kNotEnoughSpace[] = "错误！“%1”所在的磁盘空间不足，无法释放这个文件。";

// ---- The container reader's failure texts, the result texts of ReadContainer ----

inline constexpr char kSourceMissingText[] = "源文件不存在。";

inline constexpr char kCompressedStreamFailedText[] = "创建压缩文件流失败。";

inline constexpr char kNotCompressedText[] = "文件未被压缩。";

// %1: the container's path.
inline constexpr char kSourceStreamFailedText[] = "创建源文件“%1”流失败。";

// %1: the output's path.
inline constexpr char kTargetStreamFailedText[] = "创建目标文件“%1”流失败。";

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
inline std::string ContainerNotWritable(std::string_view container) {
  return Fill(kContainerNotWritable, {container});
}
inline std::string EditsKept(std::string_view container, std::string_view kept) {
  return Fill(kEditsKept, {container, kept});
}
inline std::string SavedBesideProtected(std::string_view container, std::string_view savedName,
                                        std::string_view protectedAt) {
  return Fill(kSavedBesideProtected, {container, savedName, protectedAt});
}
inline std::string EditsKeptNoSpace(std::string_view container, std::string_view kept) {
  return Fill(kEditsKeptNoSpace, {container, kept});
}
inline std::string ContainerChanged(std::string_view container, std::string_view kept) {
  return Fill(kContainerChanged, {container, kept});
}
inline std::string UnaccountedSaveKept(std::string_view kept) {
  return Fill(kUnaccountedSaveKept, {kept});
}
inline std::string RecoveredInto(std::string_view container) {
  return Fill(kRecoveredInto, {container});
}
inline std::string RecoveredIntoKeepingPrevious(std::string_view container,
                                                std::string_view previous) {
  return Fill(kRecoveredIntoKeepingPrevious, {container, previous});
}
inline std::string RecoveredKept(std::string_view container, std::string_view kept) {
  return Fill(kRecoveredKept, {container, kept});
}
inline std::string RecoveryContainerAway(std::string_view container, std::string_view edits) {
  return Fill(kRecoveryContainerAway, {container, edits});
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
