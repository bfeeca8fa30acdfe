// Names that keep the released documents of two runs apart. A document run releases its file as
// "TmpZuvFile.<process id>" plus the document's extension, so that the start-up sweep
// ("TmpZuvFile.*") still finds it once the run is over, and holds a marker named after its
// process id while it lives, so that the sweep of another start leaves the file alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace selko {

std::string RunDocumentName(uint32_t processId);
std::string RunMarkerName(uint32_t processId);
// The process id in a released file's name ("TmpZuvFile.4242.doc"); nullopt for other names.
std::optional<uint32_t> RunOfReleasedName(const std::string& name);

}  // namespace selko
