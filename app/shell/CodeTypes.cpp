#include "app/shell/CodeTypes.h"

#include <string_view>

#include "base/AsciiText.h"
#include "base/Texts.h"

namespace selko {
namespace {

// The types that the system's Attachment Manager rates as high risk by default, and the script,
// shortcut, installer and add-in types that came after that list or that it leaves out: disk
// images that mount with their own programs, search and library shortcuts, app packages and
// provisioning packages, Office add-ins and web queries, spreadsheet links, sandbox,
// troubleshooter, remote desktop, printer and theme files (visual styles are code), web
// archives, browser applications, data links, Java, Python (sources, compiled and zipped),
// Perl, Ruby, shell, AutoHotkey and AutoIt programs, OneNote notebooks, the libraries and drivers
// that the system blocks from the internet. Small letters without the dot, each between blanks.
constexpr std::string_view kCodeTypes =
    " a3x ade adp ahk app appinstaller application appref-ms appx appxbundle asp aspx asx au3 bas"
    " bat bgi cdxml cer chm cmd cnt com cpl crt csh der deskthemepack desktopthemepackfile"
    " diagcab diagcfg diagpkg dll drv exe fxp gadget grp hlp hpj hta htc img inf ins iqy iso isp"
    " its jar jnlp js jse ksh library-ms lnk mad maf mag mam maq mar mas mat mau mav maw mcf mda"
    " mdb mde mdt mdw mdz mht mhtml msc msh msh1 msh1xml msh2 msh2xml mshxml msi msix msixbundle"
    " msp msrcincident msstyles mst msu ocx one onepkg ops osd pcd pif pl plg ppam ppkg prf prg"
    " printerexport ps1 ps1xml ps2 ps2xml psc1 psc2 psd1 psdm1 psm1 pssc pst py pyc pyo pyw pyz"
    " pyzw rb rdp reg scf scr sct search-ms searchconnector-ms settingcontent-ms sh shb shs slk"
    " sys theme themepack tmp udl url vb vbe vbp vbs vhd vhdx vsmacros vss vst vsw vxd wcx webpnp"
    " website ws wsb wsc wsf wsh xbap xla xlam xll xnk ";

// A longer name is shown shortened: its first and last bytes, whole characters of them, with
// kOmission between them, so that neither where it lies nor how it ends goes out of sight.
constexpr size_t kShownNameBytes = 64;
constexpr size_t kShownEndBytes = 30;

// The length in bytes of the UTF-8 character that begins at `at`: the bytes up to the next one
// that does not continue a character.
size_t CharacterLength(std::string_view text, size_t at) {
  size_t length = 1;
  while (at + length < text.size() &&
         (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
    ++length;
  return length;
}

}  // namespace

bool RunsCode(Shell& shell, const std::string& extension) {
  if (extension.empty()) return false;
  // A blank inside the extension could match across two entries.
  const bool listed = extension[0] == '.' && extension.find(' ') == std::string::npos &&
                      kCodeTypes.find(" " + AsciiLowerCased(std::string_view(extension).substr(1)) +
                                      " ") != std::string_view::npos;
  if (listed) return true;
  return shell.IsDangerousType(extension);
}

std::string ShownName(std::string_view name) {
  // A control byte is never part of a longer UTF-8 character, whose bytes are 0x80 and above.
  std::string visible;
  for (const char c : name)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) visible += c;
  if (visible.size() <= kShownNameBytes) return visible;
  // The last character start within the first bytes, and the first one within the last bytes.
  size_t headEnd = 0, tailBegin = 0;
  for (size_t at = 0; at < visible.size(); at += CharacterLength(visible, at)) {
    if (at <= kShownEndBytes) headEnd = at;
    if (tailBegin == 0 && at >= visible.size() - kShownEndBytes) tailBegin = at;
  }
  return visible.replace(headEnd, tailBegin - headEnd, texts::kOmission);
}

}  // namespace selko
