/*
 * Sets the options, names, buffers, output file and scan counts back to starting values, so that
 * nothing set earlier carries over.
 */
#include "arwalk/run_state.h"

#include "arwalk/area_scan.h"

namespace arwalk {

void ResetRunState() {
  OutputName.Clear();
  HeaderName.Clear();
  IncludeName.Clear();
  ExcludeName.Clear();
  AppendMode = false;
  OutputNameTooLong = false;
  OutputByOption = false;
  OutputToStandard = false;
  ExplainMode = false;
  HostPathsMode = false;
  VerboseMode = false;
  CheckMode = false;
  JsonMode = false;
  EmulatorDrivesNamed = false;
  NamesInUtf8 = false;
  LineBuffer.Clear();
  // After this the blocks must be taken from the pool again before use.
  OutputBuffer = rt::Block{};
  ListBuffer = rt::Block{};
  OutputFile = rt::TextFile{};
  ScanCounts = AreaCounts{};
}

}  // namespace arwalk
