#include "base/Texts.h"

#include <gtest/gtest.h>

#include <string>

#include "support/CodePage936.h"

namespace selko {
namespace {

TEST(TextsTest, HoldTheirOriginals) {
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
      {texts::kNoPrivateFolder,
       "错误！无法创建只有您能访问的文件夹，为保护文档内容，文档没有打开。"},
      {texts::kShellOpenedNotice,
       "文档已在其他程序中打开。编辑完毕并关闭该文档后，请点击“确定”，文档将被重新加密。"
       "如果文档已经关闭，请直接点击“确定”。"},
      {texts::kPasswordKeyMissing, "无法读取本模块的密码密钥，模块无法运行。"},
      {texts::ContainerNotWritable("\\\\server\\docs\\a.doc.zuvec"),
       "注意！“\\\\server\\docs\\a.doc.zuvec”无法写入（文件是只读的，或者所在位置不允许替换文件），"
       "修改无法保存回这个文件。您仍可以查看文档；如果修改了文档，关闭后修改将另行保存，"
       "届时会告诉您保存的位置。"},
      {texts::EditsKept("D:\\Docs\\a.doc.zuvec", "C:\\Selko\\SelkoRecovered1.doc"),
       "错误！文档无法重新加密，您对“D:\\Docs\\a.doc.zuvec”的修改已保存在"
       "“C:\\Selko\\SelkoRecovered1.doc”。"},
      {texts::SavedBesideProtected("D:\\Docs\\a.doc.zuvec", "TmpZuvFile.4242.odt",
                                   "D:\\Docs\\a.odt.zuvec"),
       "您编辑“D:\\Docs\\a.doc.zuvec”时另存的文件“TmpZuvFile.4242.odt”已加密保存为"
       "“D:\\Docs\\a.odt.zuvec”。"},
      {texts::EditsKeptNoSpace("D:\\Docs\\a.doc.zuvec", "C:\\Selko\\SelkoRecovered1.doc"),
       "错误！磁盘空间不足，文档无法重新加密，您对“D:\\Docs\\a.doc.zuvec”的修改已保存在"
       "“C:\\Selko\\SelkoRecovered1.doc”。"},
      {texts::ContainerChanged("D:\\Docs\\a.doc.zuvec", "C:\\Selko\\SelkoRecovered1.doc"),
       "错误！“D:\\Docs\\a.doc.zuvec”在编辑期间已被其他程序更改，您的修改没有写回，已保存在"
       "“C:\\Selko\\SelkoRecovered1.doc”。"},
      {texts::UnaccountedSaveKept("C:\\Selko\\SelkoRecovered1.doc"),
       "打开的文档在模块结束后又被保存，这些修改已保存在“C:\\Selko\\SelkoRecovered1.doc”。"},
      {texts::RecoveredInto("D:\\Docs\\a.doc.zuvec"),
       "上次打开文档时模块意外结束，您的修改已重新加密保存到“D:\\Docs\\a.doc.zuvec”。"},
      {texts::RecoveredIntoKeepingPrevious("D:\\Docs\\a.doc.zuvec",
                                           "C:\\Selko\\SelkoRecovered1.zuvec"),
       "上次打开文档时模块意外结束，您的修改已重新加密保存到“D:\\Docs\\a.doc.zuvec”，"
       "之前的版本保存在“C:\\Selko\\SelkoRecovered1.zuvec”。"},
      {texts::RecoveredKept("D:\\Docs\\a.doc.zuvec", "C:\\Selko\\SelkoRecovered1.doc"),
       "上次打开文档时模块意外结束，您对“D:\\Docs\\a.doc.zuvec”的修改已保存在"
       "“C:\\Selko\\SelkoRecovered1.doc”。"},
      {texts::RecoveryContainerAway("\\\\server\\docs\\a.doc.zuvec",
                                    "C:\\Selko\\TmpZuvFile.4242.doc"),
       "上次打开文档时模块意外结束，“\\\\server\\docs\\a.doc."
       "zuvec”目前无法访问（所在的磁盘或网络共享不可用），"
       "您对它的修改保存在“C:\\Selko\\TmpZuvFile.4242."
       "doc”。恢复访问后再打开加密文件时，这些修改将重新加密保存，"
       "届时会再通知您。"},
      {texts::RunsCodeQuestion("invoice.pdf.js", ".js"),
       "警告！文件“invoice.pdf.js”的类型是“.js”，这种文件可以运行程序，打开它可能会危害您的计算机。"
       "只有在信任它的来源时才应打开。要打开这个文件吗？"},
      {texts::kOmission, "…"},
      {texts::StartFailure("C:\\Tools\\Editorzuve", "Access is denied."),
       "错误！Selko无法启动程序“C:\\Tools\\Editorzuve”：Access is denied."},
      {texts::kProgramNotInSystemFolders, "系统文件夹和 PATH 所列的文件夹中都没有这个程序。"},
      {texts::kProgramNotFound, "没有找到这个程序。"},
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
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.utf8) << c.utf8;
}

// The code page 936 form of each text is the product's, byte for byte: the form that a
// ReadContainer result text has, and that a look-alike character in the catalog would change.
TEST(TextsTest, HaveTheProductsCodePage936Bytes) {
  struct Case {
    std::string text, bytes;
  } cases[] = {
      {texts::kApplicationTitle, "Selko \xC3\xDC\xC2\xEB\xC8\xB7\xC8\xCF"},
      {texts::kDialogCaption, "\xC3\xDC\xC2\xEB\xC8\xB7\xC8\xCF"},
      {texts::kPromptCaption,
       "\xB4\xCB\xCE\xC4\xBC\xFE\xB1\xBB\xC9\xE8\xD6\xC3\xC1\xCB\xC3\xDC\xC2\xEB\xA1\xA3"},
      {texts::kPasswordLabelCaption, "\xC7\xEB\xCA\xE4\xC8\xEB\xC3\xDC\xC2\xEB\xA3\xBA"},
      {texts::kOKCaption, "\xC8\xB7\xB6\xA8"},
      {texts::kCancelCaption, "\xC8\xA1\xCF\xFB"},
      {texts::kFontSimSun, "\xCB\xCE\xCC\xE5"},
      {texts::kFontMicrosoftYaHei, "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA"},
      {texts::kReleaseFailure,
       "\xB4\xED\xCE\xF3\xA3\xA1Selko\xCA\xCD\xB7\xC5\xBC\xD3\xC3\xDC\xCE\xC4\xBC\xFE\xCA\xA7\xB0"
       "\xDC\xA3\xAC\xA1\xB0%1\xA1\xB1\xBF\xC9\xC4\xDC\xD2\xD1\xB1\xBB\xCB\xF0\xBB\xB5\xA1\xA3"},
      {texts::kWrongPassword,
       "\xB4\xED\xCE\xF3\xA3\xBA\xCA\xE4\xC8\xEB\xB5\xC4\xD4\xCB\xD0\xD0\xBF\xDA\xC1\xEE\xB2\xBB"
       "\xD5\xFD\xC8\xB7\xA3\xAC\xC7\xEB\xC8\xB7\xB6\xA8\xBA\xF3\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB"
       "\xA1\xA3"},
      {texts::kExtractionFailure,
       "\xB4\xED\xCE\xF3\xA3\xBASelko\xBD\xE2\xD1\xB9\xCB\xF5\xBC\xD3\xC3\xDC\xCE\xC4\xBC\xFE\xCA"
       "\xA7\xB0\xDC\xA3\xAC\xA1\xB0%"
       "1\xA1\xB1\xBF\xC9\xC4\xDC\xD2\xD1\xB1\xBB\xCB\xF0\xBB\xB5\xA1\xA3"},
      {texts::kDocumentWrongPassword,
       "\xB4\xED\xCE\xF3\xA3\xA1\xCA\xE4\xC8\xEB\xB5\xC4\xD4\xCB\xD0\xD0\xBF\xDA\xC1\xEE\xB2\xBB"
       "\xD5\xFD\xC8\xB7\xA3\xAC\xC7\xEB\xC8\xB7\xB6\xA8\xBA\xF3\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB"
       "\xA1\xA3"},
      {texts::kDocumentExtractionFailure,
       "\xB4\xED\xCE\xF3\xA3\xA1Selko\xBD\xE2\xD1\xB9\xCB\xF5\xBC\xD3\xC3\xDC\xCE\xC4\xBC\xFE\xCA"
       "\xA7\xB0\xDC\xA3\xAC\xCE\xC4\xBC\xFE\xBF\xC9\xC4\xDC\xD2\xD1\xB1\xBB\xCB\xF0\xBB\xB5\xA1"
       "\xA3"},
      {texts::kNoRecoveryRecord,
       "\xB4\xED\xCE\xF3\xA3\xA1\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8\xBB\xD6\xB8\xB4\xBC\xC7\xC2\xBC"
       "\xA3\xAC\xCE\xAA\xB1\xA3\xBB\xA4\xC4\xFA\xB5\xC4\xD0\xDE\xB8\xC4\xA3\xAC\xCE\xC4\xB5\xB5"
       "\xC3\xBB\xD3\xD0\xB4\xF2\xBF\xAA\xA1\xA3"},
      {texts::kPasswordKeyMissing,
       "\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xB1\xBE\xC4\xA3\xBF\xE9\xB5\xC4\xC3\xDC\xC2\xEB\xC3\xDC"
       "\xD4\xBF\xA3\xAC\xC4\xA3\xBF\xE9\xCE\xDE\xB7\xA8\xD4\xCB\xD0\xD0\xA1\xA3"},
      {texts::kShellOpenedNotice,
       "\xCE\xC4\xB5\xB5\xD2\xD1\xD4\xDA\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xD6\xD0\xB4\xF2\xBF\xAA"
       "\xA1\xA3\xB1\xE0\xBC\xAD\xCD\xEA\xB1\xCF\xB2\xA2\xB9\xD8\xB1\xD5\xB8\xC3\xCE\xC4\xB5\xB5"
       "\xBA\xF3\xA3\xAC\xC7\xEB\xB5\xE3\xBB\xF7\xA1\xB0\xC8\xB7\xB6\xA8\xA1\xB1\xA3\xAC\xCE\xC4"
       "\xB5\xB5\xBD\xAB\xB1\xBB\xD6\xD8\xD0\xC2\xBC\xD3\xC3\xDC\xA1\xA3\xC8\xE7\xB9\xFB"
       "\xCE\xC4\xB5\xB5\xD2\xD1\xBE\xAD\xB9\xD8\xB1\xD5\xA3\xAC\xC7\xEB\xD6\xB1\xBD\xD3"
       "\xB5\xE3\xBB\xF7\xA1\xB0\xC8\xB7\xB6\xA8\xA1\xB1\xA1\xA3"},
      {texts::kEditsKept,
       "\xB4\xED\xCE\xF3\xA3\xA1\xCE\xC4\xB5\xB5\xCE\xDE\xB7\xA8\xD6\xD8\xD0\xC2\xBC\xD3\xC3\xDC"
       "\xA3\xAC\xC4\xFA\xB6\xD4\xA1\xB0%1\xA1\xB1\xB5\xC4\xD0\xDE\xB8\xC4\xD2\xD1\xB1\xA3"
       "\xB4\xE6\xD4\xDA\xA1\xB0%2\xA1\xB1\xA1\xA3"},
      {texts::kSavedBesideProtected,
       "\xC4\xFA\xB1\xE0\xBC\xAD\xA1\xB0%1\xA1\xB1\xCA\xB1\xC1\xED\xB4\xE6\xB5\xC4\xCE\xC4"
       "\xBC\xFE\xA1\xB0%2\xA1\xB1\xD2\xD1\xBC\xD3\xC3\xDC\xB1\xA3\xB4\xE6\xCE\xAA\xA1\xB0%"
       "3\xA1\xB1\xA1\xA3"},
      {texts::kContainerChanged,
       "\xB4\xED\xCE\xF3\xA3\xA1\xA1\xB0%"
       "1\xA1\xB1\xD4\xDA\xB1\xE0\xBC\xAD\xC6\xDA\xBC\xE4\xD2\xD1\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC"
       "\xD0\xF2\xB8\xFC\xB8\xC4\xA3\xAC\xC4\xFA\xB5\xC4\xD0\xDE\xB8\xC4\xC3\xBB\xD3\xD0\xD0\xB4"
       "\xBB\xD8\xA3\xAC\xD2\xD1\xB1\xA3\xB4\xE6\xD4\xDA\xA1\xB0%2\xA1\xB1\xA1\xA3"},
      {texts::kRecoveredInto,
       "\xC9\xCF\xB4\xCE\xB4\xF2\xBF\xAA\xCE\xC4\xB5\xB5\xCA\xB1\xC4\xA3\xBF\xE9\xD2\xE2\xCD\xE2"
       "\xBD\xE1\xCA\xF8\xA3\xAC\xC4\xFA\xB5\xC4\xD0\xDE\xB8\xC4\xD2\xD1\xD6\xD8\xD0\xC2\xBC\xD3"
       "\xC3\xDC\xB1\xA3\xB4\xE6\xB5\xBD\xA1\xB0%1\xA1\xB1\xA1\xA3"},
      {texts::kRecoveredIntoKeepingPrevious,
       "\xC9\xCF\xB4\xCE\xB4\xF2\xBF\xAA\xCE\xC4\xB5\xB5\xCA\xB1\xC4\xA3\xBF\xE9\xD2\xE2\xCD\xE2"
       "\xBD\xE1\xCA\xF8\xA3\xAC\xC4\xFA\xB5\xC4\xD0\xDE\xB8\xC4\xD2\xD1\xD6\xD8\xD0\xC2\xBC\xD3"
       "\xC3\xDC\xB1\xA3\xB4\xE6\xB5\xBD\xA1\xB0%"
       "1\xA1\xB1\xA3\xAC\xD6\xAE\xC7\xB0\xB5\xC4\xB0\xE6\xB1\xBE\xB1\xA3\xB4\xE6\xD4\xDA\xA1\xB0%"
       "2\xA1\xB1\xA1\xA3"},
      {texts::kRecoveredKept,
       "\xC9\xCF\xB4\xCE\xB4\xF2\xBF\xAA\xCE\xC4\xB5\xB5\xCA\xB1\xC4\xA3\xBF\xE9\xD2\xE2\xCD\xE2"
       "\xBD\xE1\xCA\xF8\xA3\xAC\xC4\xFA\xB6\xD4\xA1\xB0%1\xA1\xB1\xB5\xC4\xD0\xDE\xB8\xC4"
       "\xD2\xD1\xB1\xA3\xB4\xE6\xD4\xDA\xA1\xB0%2\xA1\xB1\xA1\xA3"},
      {texts::kRunsCodeQuestion,
       "\xBE\xAF\xB8\xE6\xA3\xA1\xCE\xC4\xBC\xFE\xA1\xB0%1\xA1\xB1\xB5\xC4\xC0\xE0\xD0\xCD"
       "\xCA\xC7\xA1\xB0%2\xA1\xB1\xA3\xAC\xD5\xE2\xD6\xD6\xCE\xC4\xBC\xFE\xBF\xC9\xD2\xD4\xD4\xCB"
       "\xD0\xD0\xB3\xCC\xD0\xF2\xA3\xAC\xB4\xF2\xBF\xAA\xCB\xFC\xBF\xC9\xC4\xDC\xBB\xE1\xCE\xA3"
       "\xBA\xA6\xC4\xFA\xB5\xC4\xBC\xC6\xCB\xE3\xBB\xFA\xA1\xA3\xD6\xBB\xD3\xD0\xD4\xDA\xD0\xC5"
       "\xC8\xCE\xCB\xFC\xB5\xC4\xC0\xB4\xD4\xB4\xCA\xB1\xB2\xC5\xD3\xA6\xB4\xF2\xBF\xAA\xA1\xA3"
       "\xD2\xAA\xB4\xF2\xBF\xAA\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xC2\xF0\xA3\xBF"},
      {texts::kOmission, "\xA1\xAD"},
      {texts::kProgramPathNotFull,
       "\xCB\xFC\xB5\xC4\xC2\xB7\xBE\xB6\xB2\xBB\xCD\xEA\xD5\xFB\xA3\xAC\xBF\xC9\xC4\xDC\xD6\xB8"
       "\xCF\xF2\xB5\xB1\xC7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xD0\xB5\xC4\xC6\xE4\xCB\xFB\xB3\xCC"
       "\xD0\xF2\xA1\xA3"},
      {texts::kNotEnoughSpace,
       "\xB4\xED\xCE\xF3\xA3\xA1\xA1\xB0%1\xA1\xB1\xCB\xF9\xD4\xDA\xB5\xC4\xB4\xC5\xC5\xCC\xBF\xD5"
       "\xBC\xE4\xB2\xBB\xD7\xE3\xA3\xAC\xCE\xDE\xB7\xA8\xCA\xCD\xB7\xC5\xD5\xE2\xB8\xF6\xCE\xC4"
       "\xBC\xFE\xA1\xA3"},
      {texts::kStartFailure,
       "\xB4\xED\xCE\xF3\xA3\xA1Selko\xCE\xDE\xB7\xA8\xC6\xF4\xB6\xAF\xB3\xCC\xD0\xF2\xA1\xB0%"
       "1\xA1\xB1\xA3\xBA%2"},
      {texts::kProgramNotInSystemFolders,
       "\xCF\xB5\xCD\xB3\xCE\xC4\xBC\xFE\xBC\xD0\xBA\xCD PATH "
       "\xCB\xF9\xC1\xD0\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xD0\xB6\xBC\xC3\xBB\xD3\xD0\xD5\xE2"
       "\xB8\xF6\xB3\xCC\xD0\xF2\xA1\xA3"},
      {texts::kProgramNotFound,
       "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD\xD5\xE2\xB8\xF6\xB3\xCC\xD0\xF2\xA1\xA3"},
      {texts::kSourceMissingText, "\xD4\xB4\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA\xA1\xA3"},
      {texts::kCompressedStreamFailedText,
       "\xB4\xB4\xBD\xA8\xD1\xB9\xCB\xF5\xCE\xC4\xBC\xFE\xC1\xF7\xCA\xA7\xB0\xDC\xA1\xA3"},
      {texts::kNotCompressedText, "\xCE\xC4\xBC\xFE\xCE\xB4\xB1\xBB\xD1\xB9\xCB\xF5\xA1\xA3"},
      {texts::kSourceStreamFailedText,
       "\xB4\xB4\xBD\xA8\xD4\xB4\xCE\xC4\xBC\xFE\xA1\xB0%"
       "1\xA1\xB1\xC1\xF7\xCA\xA7\xB0\xDC\xA1\xA3"},
      {texts::kTargetStreamFailedText,
       "\xB4\xB4\xBD\xA8\xC4\xBF\xB1\xEA\xCE\xC4\xBC\xFE\xA1\xB0%"
       "1\xA1\xB1\xC1\xF7\xCA\xA7\xB0\xDC\xA1\xA3"},
  };
  for (const auto& c : cases) EXPECT_EQ(test::CodePage936FromUtf8(c.text), c.bytes) << c.text;
}

// These messages are plain ASCII and are compared whole, with their punctuation. The three
// functions put the name between single quotes and leave it as it is: a registry path keeps its
// single backslashes, which are doubled here only as C++ escapes. The RC6 row checks the wording
// of the limit, not the limit itself.
TEST(TextsTest, HoldTheRaisedMessages) {
  struct Case {
    // A std::string on this side makes EXPECT_EQ compare contents; with two const char* fields it
    // would compare addresses.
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

// A marker's number is the position of its value, counted from 1, whatever the order in the
// pattern: "%2 after %1" with {"a", "b"} gives "b after a". A value may be used more than once,
// and a marker whose number has no value stays in the text, as does a '%' at the very end.
TEST(TextsTest, FillPutsEachValueAtItsMarker) {
  // The row with "50%2" rules out replacing one marker after the other over the whole text: after
  // %1 that would give "50%2 and %2", and then "50x and x". Windows file names may contain '%', so
  // a path can look like a marker and has to come through unchanged. In the last row the markers
  // stand between multi-byte characters; each byte of such a character is 0x80 or above in UTF-8,
  // so none can be mistaken for '%'.
  struct Case {
    // Says which rule the row checks; it is printed on a failure, since the results alone, such as
    // "abab", would not tell.
    const char* name;
    // `actual` is computed while the table is built, so an exception from Fill in one row would
    // end the test before any row is compared.
    std::string actual, expected;
  } cases[] = {
      {"markers in their order", texts::Fill("<%1|%2>", {"a", "b"}), "<a|b>"},
      {"markers out of their order", texts::Fill("%2 after %1", {"a", "b"}), "b after a"},
      {"a marker twice", texts::Fill("%1%1", {"ab"}), "abab"},
      {"a value is not searched for markers", texts::Fill("%1 and %2", {"50%2", "x"}),
       "50%2 and x"},
      {"a marker without a value stays", texts::Fill("%1 %2 %", {"a"}), "a %2 %"},
      {"an empty value", texts::Fill("[%1]", {""}), "[]"},
      {"between characters beyond ASCII", texts::Fill("“%1”", {"报告 😀.doc"}), "“报告 😀.doc”"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

}  // namespace
}  // namespace selko
