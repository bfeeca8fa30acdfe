#include "app/CodeTypes.h"

#include <string_view>
#include <vector>

#include "base/CodePage936Rules.h"
#include "base/Texts.h"
#include "formats/NameRules.h"

namespace selko {
namespace {

// The types that the system's Attachment Manager rates as high risk by default, and the script,
// shortcut, installer and add-in types that came after that list or that it leaves out: disk
// images that mount with their own programs, search and library shortcuts, app packages, Office
// add-ins, sandbox, troubleshooter, remote desktop and theme files, web archives, Java and
// Python programs, OneNote notebooks. Small letters, each between blanks.
constexpr std::string_view kCodeTypes =
    " .ade .adp .app .appinstaller .application .appref-ms .appx .appxbundle .asp .bas .bat .cer"
    " .chm .cmd .cnt .com .cpl .crt .csh .der .diagcab .exe .fxp .gadget .grp .hlp .hpj .hta .img"
    " .inf .ins .iso .isp .its .jar .jnlp .js .jse .ksh .library-ms .lnk .mad .maf .mag .mam .maq"
    " .mar .mas .mat .mau .mav .maw .mcf .mda .mdb .mde .mdt .mdw .mdz .mht .mhtml .msc .msh .msh1"
    " .msh1xml .msh2 .msh2xml .mshxml .msi .msix .msixbundle .msp .mst .one .onepkg .ops .osd .pcd"
    " .pif .plg .ppam .prf .prg .ps1 .ps1xml .ps2 .ps2xml .psc1 .psc2 .psm1 .pst .py .pyw .rdp"
    " .reg .scf .scr .sct .search-ms .searchconnector-ms .settingcontent-ms .shb .shs .theme"
    " .themepack .tmp .url .vb .vbe .vbs .vhd .vhdx .vsmacros .vss .vst .vsw .website .ws .wsb"
    " .wsc .wsf .wsh .xla .xlam .xll .xnk ";

// A longer name is shown shortened: its first and last characters with kOmission between them,
// so that neither where it lies nor how it ends goes out of sight.
constexpr size_t kShownNameCharacters = 64;
constexpr size_t kShownEndCharacters = 30;

// The characters of a code page 936 text, each as its one or two bytes.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (size_t i = 0; i < text.size();) {
    const bool pair = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() &&
                      IsTrailByte(static_cast<unsigned char>(text[i + 1]));
    characters.push_back(text.substr(i, pair ? 2 : 1));
    i += pair ? 2 : 1;
  }
  return characters;
}

}  // namespace

bool RunsCode(System& system, const std::string& extension) {
  if (extension.empty()) return false;
  // A blank inside the extension could match across two entries.
  const bool listed = extension.find(' ') == std::string::npos &&
                      kCodeTypes.find(" " + LowerCased(extension) + " ") != std::string_view::npos;
  if (listed) return true;
  return system.IsDangerousType(extension);
}

std::string ShownName(std::string_view name) {
  // A control byte is never part of a double-byte character: trail bytes begin at 0x40 and leave
  // out 0x7F.
  std::string visible;
  for (const char c : name)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) visible += c;
  const std::vector<std::string_view> characters = Characters(visible);
  if (characters.size() <= kShownNameCharacters) return visible;
  std::string shown;
  for (size_t i = 0; i < kShownEndCharacters; ++i) shown += characters[i];
  shown += texts::kOmission;
  for (size_t i = characters.size() - kShownEndCharacters; i < characters.size(); ++i)
    shown += characters[i];
  return shown;
}

std::string RunsCodeWarning(const std::string& storedName, const std::string& extension) {
  return texts::RunsCodeQuestion(ShownName(storedName), extension);
}

}  // namespace selko
