#include "app/run/MarkOfTheWeb.h"

namespace selko {

bool PassOnMarkOfTheWeb(FileSystem& files, const std::string& from, const std::string& to) {
  if (files.CopyZoneIdentifier(from, to)) return true;
  // A mark that is there, or may be, but could not be copied whole (too long, unreadable).
  if (files.HasZoneIdentifier(from)) return files.MarkZone(to, UrlZone::Internet);
  const std::optional<UrlZone> zone = files.ZoneOfPath(from);
  if (zone == UrlZone::Internet || zone == UrlZone::Restricted) return files.MarkZone(to, *zone);
  return true;
}

}  // namespace selko
