#include "app/shell/CodeTypes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/FakePlatform.h"

namespace selko {
namespace {

TEST(CodeTypes, ScriptsShortcutsAndInstallersRunCode) {
  test::FakeSystem system;
  for (const char* extension : {".scr",         ".pif",       ".com",
                                ".cpl",         ".msi",       ".msp",
                                ".hta",         ".js",        ".jse",
                                ".vbs",         ".vbe",       ".wsf",
                                ".wsh",         ".ps1",       ".psm1",
                                ".cmd",         ".lnk",       ".url",
                                ".reg",         ".jar",       ".chm",
                                ".scf",         ".inf",       ".msc",
                                ".application", ".appref-ms", ".settingcontent-ms",
                                ".JS",          ".Lnk",       ".bat",
                                ".exe",         ".mdb",       ".vb",
                                ".sct"})
    EXPECT_TRUE(RunsCode(system, extension)) << extension;
}

// Disk images, search and library shortcuts, app packages, Office add-ins and the rest of the
// system's own high-risk list.
TEST(CodeTypes, ImagesPackagesAddInsAndTheRestOfTheHighRiskListRunCodeToo) {
  test::FakeSystem system;
  std::istringstream extensions(
      ".iso .img .vhd .vhdx .library-ms .search-ms .searchconnector-ms .website .appx .appxbundle"
      " .msix .msixbundle .appinstaller .xll .xla .xlam .ppam .wsb .diagcab .rdp .theme .themepack"
      " .mht .mhtml .jnlp .py .pyw .one .onepkg .cnt .der .gadget .grp .hpj .mcf .msh .msh1 .msh2"
      " .mshxml .msh1xml .msh2xml .osd .plg .ps1xml .ps2 .ps2xml .psc1 .psc2 .xnk .ISO "
      ".Library-MS"
      // Python, shell, Perl, Ruby, AutoHotkey and AutoIt programs, browser applications, visual
      // styles and theme packs, troubleshooter packages, web queries and spreadsheet links.
      " .pyz .pyzw .pyc .pyo .sh .ahk .au3 .a3x .pl .rb .xbap .msstyles .deskthemepack"
      " .desktopthemepackfile .diagpkg .diagcfg .iqy .slk .PYZ .Sh"
      // The rest of the lists that the system and its mail client block: Visual Basic projects,
      // HTML components, update, provisioning and printer packages, PowerShell data and session
      // files, data links, the libraries and drivers.
      " .vbp .htc .asx .aspx .msu .ppkg .printerexport .psd1 .psdm1 .cdxml .pssc .udl .webpnp .wcx"
      " .bgi .msrcincident .dll .ocx .sys .drv .vxd");
  for (std::string extension; extensions >> extension;)
    EXPECT_TRUE(RunsCode(system, extension)) << extension;
}

TEST(CodeTypes, OrdinaryDocumentsDoNot) {
  test::FakeSystem system;
  for (const char* extension :
       {".doc", ".docx", ".xlsx", ".pdf", ".txt", ".jpg", ".zip", ".html", ".j", ".jsx", ".ps",
        ".lnk2", "js", ".js .vbs", ".shx", ".pyzx", ".p", ""})
    EXPECT_FALSE(RunsCode(system, extension)) << extension;
}

TEST(CodeTypes, TheSystemsOwnVerdictCountsToo) {
  test::FakeSystem system;
  system.dangerousTypes = {".xyz"};
  EXPECT_TRUE(RunsCode(system, ".xyz"));
  EXPECT_FALSE(RunsCode(system, ".doc"));
}

// The name as the warning shows it: a NUL or a line break cannot hide the rest, and a long name
// keeps its beginning and its end, whole characters of them.
TEST(ShownName, DropsControlCharactersAndShortensALongName) {
  const std::string thirty(30, 'a');
  const std::string tail(30, 'z');
  // 密码 in UTF-8, 10 times: 60 bytes, 20 characters of three bytes each.
  std::string chinese;
  for (int i = 0; i < 10; ++i) chinese += "密码";
  struct Case {
    const char* name;
    std::string storedName, shown;
  } cases[] = {
      {"plain", "C:\\Work\\invoice.js", "C:\\Work\\invoice.js"},
      {"a NUL inside", std::string("a.pdf\0.js", 9), "a.pdf.js"},
      {"line breaks", "a.pdf\r\n\r\n\r\n\t.js", "a.pdf.js"},
      {"DEL and escape", "a\x7F\x1B[8m.js", "a[8m.js"},
      {"64 bytes stay whole", std::string(64, 'n'), std::string(64, 'n')},
      {"65 are shortened", thirty + "12345" + tail, thirty + "…" + tail},
      {"counted after the control characters go", std::string(64, 'n') + "\n\n",
       std::string(64, 'n')},
      {"characters of several bytes", chinese + "12345" + chinese,
       chinese.substr(0, 30) + "…" + chinese.substr(30)},
      // The character that begins at the 29th byte would not fit.
      {"never part of a character", "x" + chinese + std::string(40, 'm'),
       "x" + chinese.substr(0, 27) + "…" + std::string(30, 'm')},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownName(c.storedName), c.shown) << c.name;
}

}  // namespace
}  // namespace selko
