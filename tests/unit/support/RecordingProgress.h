// A progress that records every report, for tests of the copies that report progress.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "formats/Progress.h"

namespace selko::test {

class RecordingProgress final : public Progress {
 public:
  std::vector<std::pair<int64_t, int64_t>> reports;
  void Advance(int64_t done, int64_t total) override { reports.emplace_back(done, total); }
};

// The reports of a copy of `total` bytes in pieces of `piece` bytes.
inline std::vector<std::pair<int64_t, int64_t>> ReportsInPieces(int64_t total, int64_t piece) {
  std::vector<std::pair<int64_t, int64_t>> reports;
  for (int64_t done = 0; done < total;) {
    done = std::min(total, done + piece);
    reports.emplace_back(done, total);
  }
  return reports;
}

}  // namespace selko::test
