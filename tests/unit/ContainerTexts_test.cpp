/*
 * Checks that the container messages, both the constants and those built around a path, equal the
 * code page 936 conversion of their UTF-8 wording.
 */
#include "formats/ContainerTexts.h"

#include <gtest/gtest.h>

#include <string>

#include "support/CodePage936.h"

namespace selko {
namespace {

TEST(ContainerTextsTest, HoldTheCodePage936BytesOfTheirOriginals) {
  struct Case {
    std::string actual, utf8;
  } cases[] = {
      {std::string(kSourceMissingText), "源文件不存在。"},
      {std::string(kCompressedStreamFailedText), "创建压缩文件流失败。"},
      {std::string(kNotCompressedText), "文件未被压缩。"},
      {SourceStreamFailedText("C:\\x.zuvec"), "创建源文件“C:\\x.zuvec”流失败。"},
      {TargetStreamFailedText("C:\\m\\TmpZuvFile.doc"),
       "创建目标文件“C:\\m\\TmpZuvFile.doc”流失败。"},
  };
  // A failure prints the UTF-8 wording, since the compared bytes are not UTF-8.
  for (const auto& c : cases) EXPECT_EQ(c.actual, test::CodePage936FromUtf8(c.utf8)) << c.utf8;
}

}  // namespace
}  // namespace selko
