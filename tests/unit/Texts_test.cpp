#include "app/Texts.h"

#include <gtest/gtest.h>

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
      {texts::RecoveredKept("C:\\Selko\\SelkoRecovered1.doc"),
       "上次打开文档时模块意外结束，您的修改已保存在“C:\\Selko\\SelkoRecovered1.doc”。"},
      {texts::RunsCodeQuestion("invoice.js"),
       "警告！文件“invoice."
       "js”可以运行程序，打开它可能会危害您的计算机。只有在信任它的来源时才应打开。"
       "要打开这个文件吗？"},
      {texts::StartFailure("C:\\Tools\\Editorzuve", "Access is denied."),
       "错误！Selko无法启动程序“C:\\Tools\\Editorzuve”：Access is denied."},
      {texts::kProgramNotInSystemFolders, "系统文件夹和 PATH 所列的文件夹中都没有这个程序。"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, test::CodePage936FromUtf8(c.utf8)) << c.utf8;
}

}  // namespace
}  // namespace selko
