// The host's layout of the index's chains: sealed, every chain laid out in
// one run of memory with what its candidates need, once every entry is
// filed. The DOS build has no room for it (filter_index_dos.cc).
#include "arwalk/lists/filter_index.h"
#include "arwalk/lists/filter_index_nodes.h"

namespace arwalk {

void SealFilterIndex(FilterIndex& index) {
  uint16_t count = 0;
  for (uint16_t bucket = 0; bucket < FilterIndex::kBuckets; ++bucket) {
    index.sealedFirst[bucket] = count;
    for (uint16_t link = index.bucketFirst[bucket]; link != FilterIndex::kNoLink;) {
      const uint16_t node = NodeOf(link);
      link = index.nodeNext[node];
      SealedNode& sealed = index.sealedNodes[count++];
      sealed.tag = index.nodeTag[node];
      sealed.characters = sealed.pairs = 0;
      if (node >= FilterIndex::kSpareFirst) {
        sealed.entry = index.spareEntry[node - FilterIndex::kSpareFirst];
        sealed.role = kPatternNode;
      } else if (node >= kFilterIndexCapacity) {
        sealed.entry = static_cast<uint16_t>(node - kFilterIndexCapacity);
        sealed.role = kNumberNode;
        continue;
      } else {
        sealed.entry = node;
        sealed.role = index.nodeOtherEnd[node] != 0 ? kEndsNode : kPatternNode;
      }
      sealed.characters = index.needs[sealed.entry].characters;
      sealed.pairs = index.needs[sealed.entry].pairs;
    }
  }
  index.sealedFirst[FilterIndex::kBuckets] = count;
  index.sealed = true;
}


}  // namespace arwalk
