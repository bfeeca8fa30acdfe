// The one rule by which the flows wait for something that another process holds for a while: a
// sharing violation, a marker that another run holds. Each caller states at its constants why it
// waits that long.
#pragma once

#include "platform/Platform.h"

namespace selko {

// Calls `attempt` until it succeeds, at most `attempts` times, letting `pauseMilliseconds` pass
// before each repeat; true when it succeeded.
template <typename Attempt>
bool RetryWhileBusy(Session& session, int attempts, int pauseMilliseconds, Attempt attempt) {
  for (int tried = 0; tried < attempts; ++tried) {
    if (tried > 0) session.Pause(pauseMilliseconds);
    if (attempt()) return true;
  }
  return false;
}

}  // namespace selko
