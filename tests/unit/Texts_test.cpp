#include "base/Texts.h"

#include <gtest/gtest.h>

#include <string>

#include "support/CodePage936.h"

namespace selko {
namespace {

TEST(TextsTest, HoldTheCodePage936BytesOfTheirOriginals) {
  struct Case {
    std::string actual, utf8;
  } cases[] = {
      {texts::kApplicationTitle, "Selko 密码确认"},
      {texts::kDialogCaption, "密码确认"},
      {texts::kPromptCaption, "此文件被设置了密码。"},
      {texts::kPasswordLabelCaption, "请输入密码："},
      {texts::kOKCaption, "确定"},
      {texts::kCancelCaption, "取消"},
      {texts::kFontSimSun, "宋体"},
      {texts::kFontMicrosoftYaHei, "微软雅黑"},
      {texts::kMessageCaption, "Selko"},
      {texts::ReleaseFailure("C:\\Tools\\Editor.exe"),
       "错误！Selko释放加密文件失败，“C:\\Tools\\Editor.exe”可能已被损坏。"},
      {texts::kWrongPassword, "错误：输入的运行口令不正确，请确定后重新输入。"},
      {texts::ExtractionFailure("C:\\Tools\\Editor.exe"),
       "错误：Selko解压缩加密文件失败，“C:\\Tools\\Editor.exe”可能已被损坏。"},
      {texts::kDocumentWrongPassword, "错误！输入的运行口令不正确，请确定后重新输入。"},
      {texts::kDocumentExtractionFailure, "错误！Selko解压缩加密文件失败，文件可能已被损坏。"},
      {texts::kNoRecoveryRecord, "错误！无法创建恢复记录，为保护您的修改，文档没有打开。"},
      {texts::kShellOpenedNotice,
       "文档已在其他程序中打开。编辑完毕并关闭该文档后，请点击“确定”，文档将被重新加密。"},
      {texts::kPasswordKeyMissing, "无法读取本模块的密码密钥，模块无法运行。"},
      {texts::EditsKept("C:\\Selko\\SelkoRecovered1.doc"),
       "错误！文档无法重新加密，您的修改已保存在“C:\\Selko\\SelkoRecovered1.doc”。"},
      {texts::ContainerChanged("D:\\Docs\\a.doc.zuvec", "C:\\Selko\\SelkoRecovered1.doc"),
       "错误！“D:\\Docs\\a.doc.zuvec”在编辑期间已被其他程序更改，您的修改没有写回，已保存在"
       "“C:\\Selko\\SelkoRecovered1.doc”。"},
      {texts::RecoveredInto("D:\\Docs\\a.doc.zuvec"),
       "上次打开文档时模块意外结束，您的修改已重新加密保存到“D:\\Docs\\a.doc.zuvec”。"},
      {texts::RecoveredIntoKeepingPrevious("D:\\Docs\\a.doc.zuvec",
                                           "C:\\Selko\\SelkoRecovered1.zuvec"),
       "上次打开文档时模块意外结束，您的修改已重新加密保存到“D:\\Docs\\a.doc.zuvec”，"
       "之前的版本保存在“C:\\Selko\\SelkoRecovered1.zuvec”。"},
      {texts::RecoveredKept("C:\\Selko\\SelkoRecovered1.doc"),
       "上次打开文档时模块意外结束，您的修改已保存在“C:\\Selko\\SelkoRecovered1.doc”。"},
      {texts::RunsCodeQuestion("invoice.pdf.js", ".js"),
       "警告！文件“invoice.pdf.js”的类型是“.js”，这种文件可以运行程序，打开它可能会危害您的计算机。"
       "只有在信任它的来源时才应打开。要打开这个文件吗？"},
      {texts::kOmission, "…"},
      {texts::StartFailure("C:\\Tools\\Editorzuve", "Access is denied."),
       "错误！Selko无法启动程序“C:\\Tools\\Editorzuve”：Access is denied."},
      {texts::kProgramNotInSystemFolders, "系统文件夹和 PATH 所列的文件夹中都没有这个程序。"},
      {texts::kProgramPathNotFull, "它的路径不完整，可能指向当前文件夹中的其他程序。"},
      {texts::NotEnoughSpace("C:\\Users\\me\\"),
       "错误！“C:\\Users\\me\\”所在的磁盘空间不足，无法释放这个文件。"},
      // The container reader's failure texts.
      {texts::kSourceMissingText, "源文件不存在。"},
      {texts::kCompressedStreamFailedText, "创建压缩文件流失败。"},
      {texts::kNotCompressedText, "文件未被压缩。"},
      {texts::SourceStreamFailedText("C:\\x.zuvec"), "创建源文件“C:\\x.zuvec”流失败。"},
      {texts::TargetStreamFailedText("C:\\m\\TmpZuvFile.doc"),
       "创建目标文件“C:\\m\\TmpZuvFile.doc”流失败。"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, test::CodePage936FromUtf8(c.utf8)) << c.utf8;
}

TEST(TextsTest, HoldTheRaisedMessages) {
  struct Case {
    std::string message;
    const char* expected;
  } cases[] = {
      {texts::kStreamReadError, "Stream read error"},
      {texts::kStreamWriteError, "Stream write error"},
      {texts::kCompressedDataError, "Compressed data error"},
      {texts::kContainerHeaderError, "Invalid container header"},
      {texts::kRC6KeyLengthError, "RC6: Key length must be between 1 and 256 bytes"},
      {texts::SetDataError("InstallPath"), "Failed to set data for 'InstallPath'"},
      {texts::GetDataError(".doc"), "Failed to get data for '.doc'"},
      {texts::InvalidDataTypeError("Word.Document\\shell\\open\\command"),
       "Invalid data type for 'Word.Document\\shell\\open\\command'"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.message, c.expected);
}

TEST(TextsTest, FillPutsEachValueAtItsMarker) {
  struct Case {
    const char* name;
    std::string actual, expected;
  } cases[] = {
      {"markers in their order", texts::Fill("<%1|%2>", {"a", "b"}), "<a|b>"},
      {"markers out of their order", texts::Fill("%2 after %1", {"a", "b"}), "b after a"},
      {"a marker twice", texts::Fill("%1%1", {"ab"}), "abab"},
      {"a value is not searched for markers", texts::Fill("%1 and %2", {"50%2", "x"}),
       "50%2 and x"},
      {"a marker without a value stays", texts::Fill("%1 %2 %", {"a"}), "a %2 %"},
      {"an empty value", texts::Fill("[%1]", {""}), "[]"},
      // The quotation marks “ and ” are double-byte characters of code page 936.
      {"between double-byte characters", texts::Fill("\xA1\xB0%1\xA1\xB1", {"report.doc"}),
       "\xA1\xB0report.doc\xA1\xB1"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

}  // namespace
}  // namespace selko
