// The engine on DOS, where the one data segment has room for the index
// alone: every answer is the index's (list_engine_host.cc adds the
// automaton on a host).
#include "arwalk/lists/list_engine.h"

namespace arwalk {

bool ListEngine::Selects(NameInQuestion& area) const {
  if (SelectsEveryArea(index_)) return true;
  const Question question{*this, EntriesInPlace(), area};
  return LookUpFilterIndex(index_, area, TestCandidate, &question);
}

}  // namespace arwalk
