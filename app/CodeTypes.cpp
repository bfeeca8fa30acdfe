#include "app/CodeTypes.h"

#include <string_view>

#include "base/AsciiText.h"
#include "formats/NameRules.h"

namespace selko {
namespace {

// The types that the system's Attachment Manager rates as high risk by default, and the script,
// shortcut and installer types that came after that list (PowerShell, Java archives, ClickOnce,
// settings shortcuts). Small letters, each between blanks.
constexpr std::string_view kCodeTypes =
    " .ade .adp .app .application .appref-ms .asp .bas .bat .cer .chm .cmd .com .cpl .crt .csh"
    " .exe .fxp .hlp .hta .inf .ins .isp .its .jar .js .jse .ksh .lnk .mad .maf .mag .mam .maq"
    " .mar .mas .mat .mau .mav .maw .mda .mdb .mde .mdt .mdw .mdz .msc .msi .msp .mst .ops .pcd"
    " .pif .prf .prg .ps1 .psm1 .pst .reg .scf .scr .sct .settingcontent-ms .shb .shs .tmp .url"
    " .vb .vbe .vbs .vsmacros .vss .vst .vsw .ws .wsc .wsf .wsh ";

}  // namespace

bool RunsCode(System& system, const std::string& extension) {
  if (extension.empty()) return false;
  // A blank inside the extension could match across two entries.
  const bool listed =
      extension.find(' ') == std::string::npos &&
      kCodeTypes.find(" " + AsciiLowerCased(extension) + " ") != std::string_view::npos;
  if (listed) return true;
  return system.IsDangerousType(extension);
}

}  // namespace selko
