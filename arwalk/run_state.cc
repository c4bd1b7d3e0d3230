#include "arwalk/run_state.h"

namespace arwalk {

void ResetRunState() {
  OutputName.Clear();
  HeaderName.Clear();
  IncludeName.Clear();
  ExcludeName.Clear();
  AppendMode = false;
  OutputNameTooLong = false;
  LineBuffer.Clear();
  OutputBuffer = rt::Block{};
  ListBuffer = rt::Block{};
  OutputFile = rt::TextFile{};
}

}  // namespace arwalk
