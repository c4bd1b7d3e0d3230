/*
 * Ends the run, naming the file, once RetrySharingConflict's attempts are spent.
 */
#include "arwalk/sharing_retry.h"

#include "arwalk/report.h"

namespace arwalk {

void ReportTimeOut(const rt::FileName& name) {
  StopNamingFile("TIme-Out trying to open ", name.text, name.length, "");
}

}  // namespace arwalk
