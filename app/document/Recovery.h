// The start-up sweep of the files that document runs leave beside the module or in the per-user
// release folder. A run that ended abnormally (killed, crashed, the power gone) leaves its
// released document, perhaps with the user's edits, and its recovery record; a run that ended
// while writing back may also leave its new container ("<document>.zuvec") or the replacement
// beside the container ("<container>.zuvtmp"). Edits go back into their container when it is
// the one that was released, and are kept under a "SelkoRecovered" name otherwise; the user is
// told which.
#pragma once

#include "app/run/Dialog.h"
#include "cipher/PasswordKey.h"
#include "platform/Platform.h"

namespace selko {

// Sweeps every folder that releases documents (app/document/ReleaseFolder.h) of the files of runs
// that have ended, leaving those of live runs alone; edits found there go back into their
// containers or are kept, and a notice tells the user where. Only records that IsTrustedRecordFile
// and NamesOwnPlaces accept are acted on: a run with any other record (every record beside the
// module among them) is left as it is.
void SweepReleasedDocuments(Platform platform, Dialog& dialog, const TPasswordKey& passwordKey);

}  // namespace selko
