// The failure texts of the container reader, as the bytes of code page 936 that the module
// shows. Each is written out in UTF-8 in the comment beside it; a unit test converts those
// originals and compares them byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace selko {

// 源文件不存在。
inline constexpr std::string_view kSourceMissingText =
    "\xd4\xb4\xce\xc4\xbc\xfe\xb2\xbb\xb4\xe6\xd4\xda\xa1\xa3";

// 创建压缩文件流失败。
inline constexpr std::string_view kCompressedStreamFailedText =
    "\xb4\xb4\xbd\xa8\xd1\xb9\xcb\xf5\xce\xc4\xbc\xfe\xc1\xf7\xca\xa7\xb0\xdc\xa1\xa3";

// 文件未被压缩。
inline constexpr std::string_view kNotCompressedText =
    "\xce\xc4\xbc\xfe\xce\xb4\xb1\xbb\xd1\xb9\xcb\xf5\xa1\xa3";

// 创建源文件“
inline constexpr std::string_view kSourceStreamFailedPrefix =
    "\xb4\xb4\xbd\xa8\xd4\xb4\xce\xc4\xbc\xfe\xa1\xb0";

// 创建目标文件“
inline constexpr std::string_view kTargetStreamFailedPrefix =
    "\xb4\xb4\xbd\xa8\xc4\xbf\xb1\xea\xce\xc4\xbc\xfe\xa1\xb0";

// ”流失败。
inline constexpr std::string_view kStreamFailedSuffix = "\xa1\xb1\xc1\xf7\xca\xa7\xb0\xdc\xa1\xa3";

// 创建源文件“<path>”流失败。
inline std::string SourceStreamFailedText(std::string_view containerPath) {
  return std::string(kSourceStreamFailedPrefix) + std::string(containerPath) +
         std::string(kStreamFailedSuffix);
}

// 创建目标文件“<path>”流失败。
inline std::string TargetStreamFailedText(std::string_view outputPath) {
  return std::string(kTargetStreamFailedPrefix) + std::string(outputPath) +
         std::string(kStreamFailedSuffix);
}

}  // namespace selko
