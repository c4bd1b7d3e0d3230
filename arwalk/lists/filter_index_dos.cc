// The DOS build's layout of the index's chains: the chains as filed, for
// the one data segment has no room for a sealed copy of them
// (filter_index_host.cc lays them out on a host).
#include "arwalk/lists/filter_index.h"

namespace arwalk {

void SealFilterIndex(FilterIndex&) {}

}  // namespace arwalk
