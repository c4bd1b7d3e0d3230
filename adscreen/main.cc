// adscreen: the advertisement screen. Painting comes with its own work;
// until then the program ends at once with exit code 0.
#include "dos/host_process.h"

int main() {
  if (!dos::OpenStandardDescriptors()) return 1;
  return 0;
}
