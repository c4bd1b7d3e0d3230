#include "arwalk/lists/list_automaton.h"

#include "arwalk/lists/bits.h"
#include "arwalk/lists/wildcard.h"

namespace arwalk {
namespace {

constexpr uint64_t Bit(uint32_t place) {
  return uint64_t{1} << (place & 63);
}

// The flags of a state.
constexpr uint8_t kSelected = 1;           // some pattern has only `?`s and `*`s left
constexpr uint8_t kDead = 2;               // no pattern is still under way: nothing can follow
constexpr uint8_t kSure = 4;               // a pattern is at its closing `*`: every name on selects
constexpr uint8_t kFinal = kDead | kSure;  // the rest of the name changes nothing

// The printable characters, space to `~`, as bits of the first two words
// of a set: a token that takes none of them is a pattern's gate.
constexpr uint64_t kPrintableLow = 0xFFFFFFFF00000000u;
constexpr uint64_t kPrintableHigh = 0x7FFFFFFFFFFFFFFFu;

// Four lanes, so that the hash of a state of many words is not one long
// chain of multiplications.
uint32_t HashPlaces(const uint64_t* places, uint32_t words) {
  uint64_t lanes[4] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                       0xD6E8FEB86659FD93u};
  for (uint32_t w = 0; w < words; ++w) {
    uint64_t& lane = lanes[w & 3];
    lane = (lane ^ places[w]) * 0xBF58476D1CE4E5B9u;
    lane ^= lane >> 29;
  }
  const uint64_t hash = (lanes[0] ^ lanes[1] * 3) + (lanes[2] ^ lanes[3] * 5);
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

bool SamePlaces(const uint64_t* a, const uint64_t* b, uint32_t words) {
  for (uint32_t w = 0; w < words; ++w) {
    if (a[w] != b[w]) return false;
  }
  return true;
}

/// Clears the places from `from` up to `to`, `to` left out.
void ClearPlaces(uint64_t* places, uint32_t from, uint32_t to) {
  for (uint32_t place = from; place < to; ++place) places[place >> 6] &= ~Bit(place);
}

}  // namespace

void ListAutomaton::Clear() {
  // The tables of states and of sets are clear until used (so that their
  // pages are made only for an automaton that is used).
  if (states_ > 0) {
    for (int32_t& slot : slots_) slot = 0;
  }
  if (setCount_ > 0) {
    for (uint16_t& slot : setSlots_) slot = 0;
  }
  setCount_ = 0;
  ready_ = false;
  places_ = 0;
  zeroedWords_ = 0;
  words_ = 0;
  classes_ = 0;
  gates_ = 0;
  gated_ = 0;
  takesWords_ = 0;
  states_ = 0;
  restarts_ = 0;
  plainStart_ = kUnmade;
}

void ListAutomaton::LimitMemory(uint32_t words, uint32_t steps) {
  limitWords_ = words < StateArena::kWords ? words : StateArena::kWords;
  limitSteps_ = steps < kMostSteps ? steps : kMostSteps;
}

uint16_t ListAutomaton::KeepSet(const uint64_t (&members)[4]) {
  uint64_t mixed = 0x9E3779B97F4A7C15u;
  for (uint64_t word : members) mixed = (mixed ^ word) * 0xBF58476D1CE4E5B9u;
  for (uint32_t slot = static_cast<uint32_t>(mixed >> 40) & (kSetSlots - 1);;
       slot = (slot + 1) & (kSetSlots - 1)) {
    const uint16_t kept = setSlots_[slot];
    if (kept == 0) break;
    const uint64_t(&other)[4] = sets_[kept - 1];
    if (other[0] == members[0] && other[1] == members[1] && other[2] == members[2] &&
        other[3] == members[3]) {
      return static_cast<uint16_t>(kept - 1);
    }
  }
  if (setCount_ == kMostSets) return kNoSet;
  const uint16_t set = static_cast<uint16_t>(setCount_++);
  for (unsigned word = 0; word < 4; ++word) sets_[set][word] = members[word];
  uint32_t slot = static_cast<uint32_t>(mixed >> 40) & (kSetSlots - 1);
  while (setSlots_[slot] != 0) slot = (slot + 1) & (kSetSlots - 1);
  setSlots_[slot] = static_cast<uint16_t>(set + 1);
  return set;
}

uint8_t ListAutomaton::KeepGate(const uint64_t (&members)[4]) {
  for (uint32_t gate = 0; gate < gates_; ++gate) {
    const uint64_t(&other)[4] = gateSets_[gate];
    if (other[0] == members[0] && other[1] == members[1] && other[2] == members[2] &&
        other[3] == members[3]) {
      return static_cast<uint8_t>(gate);
    }
  }
  if (gates_ == kMostGates) return kNoGate;
  for (unsigned word = 0; word < 4; ++word) gateSets_[gates_][word] = members[word];
  return static_cast<uint8_t>(gates_++);
}

void ListAutomaton::ZeroWordsFor(uint32_t places) {
  const uint32_t words = (places + 63) / 64;
  for (; zeroedWords_ < words; ++zeroedWords_) {
    star_[zeroedWords_] = start_[zeroedWords_] = accept_[zeroedWords_] = sure_[zeroedWords_] = 0;
    ends_[zeroedWords_] = 0;
  }
}

bool ListAutomaton::Add(const char* entry, size_t length) {
  ready_ = false;
  PatternToken tokens[kLongestPattern];
  uint16_t sets[kLongestPattern];
  uint32_t count = 0;
  for (size_t position = 0; position < length;) {
    if (entry[position] == '*' && count > 0 && tokens[count - 1].star) {  // `**` is `*`
      ++position;
      continue;
    }
    if (count == kLongestPattern) return false;
    position = ReadPatternToken(entry, position, length, tokens[count++]);
    if (position == 0) return false;  // a set whose end depends on the character
  }
  if (places_ + count + 1 > kMostPlaces) return false;
  // The gate: of the tokens that take no printable character, the one of
  // fewest members. Every name the pattern matches holds one of them.
  uint32_t gateToken = count;
  unsigned gateMembers = 257;
  for (uint32_t k = 0; k < count; ++k) {
    if (tokens[k].star) continue;
    sets[k] = KeepSet(tokens[k].members);
    if (sets[k] == kNoSet) return false;
    const uint64_t(&members)[4] = tokens[k].members;
    if ((members[0] & kPrintableLow) != 0 || (members[1] & kPrintableHigh) != 0) continue;
    unsigned taken = 0;
    for (uint64_t word : members) taken += CountBits(word);
    if (taken < gateMembers) {
      gateToken = k;
      gateMembers = taken;
    }
  }
  const uint32_t first = places_;
  ZeroWordsFor(first + count + 1);
  const uint8_t gate =
      gateToken < count && gated_ < kMostGated ? KeepGate(tokens[gateToken].members) : kNoGate;
  if (gate == kNoGate) {
    start_[first >> 6] |= Bit(first);
  } else {
    gatedFirst_[gated_] = first;
    gatedGate_[gated_++] = gate;
  }
  uint32_t segment = first;  // where the run of tokens under way began: its `*`, or the start
  for (uint32_t k = 0; k <= count; ++k) {
    const uint32_t place = first + k;
    if (k == count || tokens[k].star) {
      // The end of a run of tokens: the next `*`, or the end of the pattern.
      ends_[place >> 6] |= Bit(place);
      segmentStart_[place] = static_cast<uint16_t>(segment);
      segment = place;
    }
    if (k == count) break;
    if (tokens[k].star) {
      star_[place >> 6] |= Bit(place);
    } else {
      setAt_[place] = sets[k];
    }
  }
  // At the end of the name the `?`s left take nothing and the `*`s left
  // take nothing; from a closing `*` on every name is taken.
  for (uint32_t k = count + 1; k-- > 0;) {
    if (k < count && !tokens[k].star && !tokens[k].question) break;
    accept_[(first + k) >> 6] |= Bit(first + k);
  }
  if (count > 0 && tokens[count - 1].star)
    sure_[(first + count - 1) >> 6] |= Bit(first + count - 1);
  places_ = first + count + 1;
  return true;
}

void ListAutomaton::Seal() {
  ZeroWordsFor(places_ + 1);
  words_ = (places_ + 63) / 64;
  if (words_ == 0) words_ = 1;
  // Characters that every token takes alike are one class: the classes
  // are split, set by set, into the characters each set takes and those it
  // does not (or, the same split, those its complement takes).
  for (uint8_t& of : classOf_) of = 0;
  uint16_t size[256] = {256};
  classes_ = 1;
  for (uint32_t set = 0; set < setCount_; ++set) {
    uint8_t side[256];
    unsigned count = 0;
    unsigned taken = 0;
    for (uint64_t word : sets_[set]) taken += CountBits(word);
    const bool complement = taken > 128;
    for (unsigned word = 0; word < 4; ++word) {
      const uint64_t bits = complement ? ~sets_[set][word] : sets_[set][word];
      for (uint64_t left = bits; left != 0; left &= left - 1) {
        side[count++] =
            static_cast<uint8_t>(word * 64 + static_cast<unsigned>(__builtin_ctzll(left)));
      }
    }
    uint16_t hits[256] = {};
    for (unsigned n = 0; n < count; ++n) ++hits[classOf_[side[n]]];
    int16_t into[256];
    for (unsigned n = 0; n < count; ++n) into[classOf_[side[n]]] = -1;
    for (unsigned n = 0; n < count; ++n) {
      const uint8_t from = classOf_[side[n]];
      if (hits[from] == size[from]) continue;  // the whole class: no split
      if (into[from] < 0) into[from] = static_cast<int16_t>(classes_++);
      classOf_[side[n]] = static_cast<uint8_t>(into[from]);
      ++size[into[from]];
      --size[from];
      --hits[from];
    }
  }
  for (unsigned c = 256; c-- > 0;) classFirst_[classOf_[c]] = static_cast<uint8_t>(c);
  // The classes each set takes, and then each class's places in one run:
  // the places whose set takes it.
  for (uint32_t set = 0; set < setCount_; ++set) {
    uint64_t(&classes)[4] = setClasses_[set];
    for (uint64_t& word : classes) word = 0;
    for (uint32_t k = 0; k < classes_; ++k) {
      const unsigned c = classFirst_[k];
      if (((sets_[set][c >> 6] >> (c & 63)) & 1) != 0) classes[k >> 6] |= Bit(k);
    }
  }
  strideShift_ = 0;
  while ((1u << strideShift_) < classes_) ++strideShift_;
  stepsEnd_ = limitSteps_ < (2u << strideShift_) ? 2u << strideShift_ : limitSteps_;
  for (uint32_t c = 0; c < 256; ++c) {
    uint64_t gates = 0;
    for (uint32_t gate = 0; gate < gates_; ++gate) {
      if (((gateSets_[gate][c >> 6] >> (c & 63)) & 1) != 0) gates |= uint64_t{1} << gate;
    }
    gatesOf_[c] = gates;
  }
  LayOut();
  DropStates();
  restarts_ = 0;
  ready_ = true;
}

uint64_t* ListAutomaton::Take(uint32_t words) {
  StateArena& arena = ListStates;
  const unsigned other = 1u - end_;
  uint32_t& mine = arena.used_[end_];
  if (mine + arena.used_[other] + words > StateArena::kWords) {
    // Up to half of the arena is each end's own: the other end gives up
    // what it took beyond its half, and starts over when it next answers.
    if (mine + words > StateArena::kWords / 2) return nullptr;
    arena.used_[other] = 0;
    ++arena.epoch_[other];
    if (arena.user_[other] != nullptr) arena.user_[other]->ForgetStart();
  }
  mine += words;
  return arena.words_ + (end_ == 0 ? mine - words : StateArena::kWords - mine);
}

void ListAutomaton::LayOut() {
  // It takes its end of the arena afresh: the places each class takes
  // first, then the states, up to the limit; at the least two of them,
  // the one a name has reached and the one it steps to.
  StateArena& arena = ListStates;
  if (arena.user_[end_] != nullptr) arena.user_[end_]->ForgetStart();
  arena.user_[end_] = this;
  arena.used_[end_] = 0;
  epoch_ = ++arena.epoch_[end_];
  takesWords_ = classes_ * words_;
  uint64_t* takes = Take(takesWords_);
  for (uint32_t i = 0; i < takesWords_; ++i) takes[i] = 0;
  for (uint32_t place = 0; place < places_; ++place) {
    if (((star_[place >> 6] | ends_[place >> 6]) & Bit(place)) != 0) continue;
    const uint64_t(&classes)[4] = setClasses_[setAt_[place]];
    for (unsigned word = 0; word < 4; ++word) {
      for (uint64_t left = classes[word]; left != 0; left &= left - 1) {
        const uint32_t k = word * 64 + static_cast<uint32_t>(__builtin_ctzll(left));
        takes[k * words_ + (place >> 6)] |= Bit(place);
      }
    }
  }
  classTakes_ = takes;
  const uint32_t room = StateArena::kWords - takesWords_;
  stateWords_ = limitWords_ < room ? limitWords_ : room;
  if (stateWords_ < 2 * words_) stateWords_ = 2 * words_;
}

void ListAutomaton::Close(uint64_t* places) const {
  // A `*` may take nothing: the token after it is under way too. (No `*`
  // follows a `*`, so one pass does.)
  uint64_t carry = 0;
  for (uint32_t w = 0; w < words_; ++w) {
    const uint64_t stars = places[w] & star_[w];
    places[w] |= stars << 1 | carry;
    carry = stars >> 63;
  }
}

int32_t ListAutomaton::Find(const uint64_t* places, uint32_t hash) const {
  for (uint32_t slot = hash & (kSlots - 1);; slot = (slot + 1) & (kSlots - 1)) {
    if (slots_[slot] == 0) return kUnmade;
    const int32_t state = slots_[slot] - 1;
    if (SamePlaces(arena_ + placesAt_[state], places, words_)) return state;
  }
}

void ListAutomaton::DropStates() {
  if (states_ > 0) {
    for (int32_t& slot : slots_) slot = 0;
    ++restarts_;
  }
  states_ = 0;
  plainStart_ = kUnmade;
  ListStates.used_[end_] = takesWords_;
  for (int32_t& start : startStates_) start = kUnmade;
}

int32_t ListAutomaton::Make(const uint64_t* places, uint32_t hash) {
  if (states_ == kMostStates || (states_ + 1) * words_ > stateWords_ ||
      (states_ + 1) << strideShift_ > stepsEnd_) {
    return kOutOfMemory;
  }
  uint64_t* kept = Take(words_);
  if (kept == nullptr) return kOutOfMemory;
  const int32_t state = static_cast<int32_t>(states_++);
  placesAt_[state] = static_cast<uint32_t>(kept - arena_);
  uint64_t any = 0;
  uint64_t selected = 0;
  uint64_t sure = 0;
  for (uint32_t w = 0; w < words_; ++w) {
    kept[w] = places[w];
    any |= places[w];
    sure |= places[w] & sure_[w];
    selected |= places[w] & accept_[w];
  }
  flags_[state] = static_cast<uint8_t>((selected != 0 ? kSelected : 0) | (any == 0 ? kDead : 0) |
                                       (sure != 0 ? kSure : 0));
  int16_t* steps = steps_ + (static_cast<uint32_t>(state) << strideShift_);
  for (uint32_t k = 0; k < classes_; ++k) steps[k] = kUnmade;
  uint32_t slot = hash & (kSlots - 1);
  while (slots_[slot] != 0) slot = (slot + 1) & (kSlots - 1);
  slots_[slot] = state + 1;
  return state;
}

int32_t ListAutomaton::Keep(const uint64_t* places) {
  const uint32_t hash = HashPlaces(places, words_);
  int32_t state = Find(places, hash);
  if (state != kUnmade) return state;
  state = Make(places, hash);
  if (state != kOutOfMemory) return state;
  // The memory is full: the states are dropped, and those the names need
  // are made again as they reach them. `places` lies outside the arena.
  DropStates();
  return Make(places, hash);
}

uint64_t ListAutomaton::GatesOpenedBy(const char* name, size_t length) const {
  // Four characters a round, into two masks: the loop costs a name of 255
  // characters (as an adversary's board has) less than a step of each, and
  // does not depend on where its code happens to lie.
  uint64_t open = 0;
  uint64_t alsoOpen = 0;
  size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    open |= gatesOf_[static_cast<uint8_t>(name[i])] | gatesOf_[static_cast<uint8_t>(name[i + 1])];
    alsoOpen |=
        gatesOf_[static_cast<uint8_t>(name[i + 2])] | gatesOf_[static_cast<uint8_t>(name[i + 3])];
  }
  for (; i < length; ++i) open |= gatesOf_[static_cast<uint8_t>(name[i])];
  return open | alsoOpen;
}

int32_t ListAutomaton::StartFor(const char* name, size_t length) {
  if (ListStates.epoch_[end_] != epoch_) {
    // Its end of the arena was taken over: it starts over.
    LayOut();
    DropStates();
  }
  const uint64_t open = gates_ > 0 ? GatesOpenedBy(name, length) : 0;
  const uint32_t slot =
      static_cast<uint32_t>((open * 0x9E3779B97F4A7C15u) >> 58) & (kStartSlots - 1);
  if (startStates_[slot] != kUnmade && startGates_[slot] == open) return startStates_[slot];
  uint64_t* start = scratch_;
  for (uint32_t w = 0; w < words_; ++w) start[w] = start_[w];
  for (uint32_t k = 0; k < gated_; ++k) {
    if (((open >> gatedGate_[k]) & 1) != 0) start[gatedFirst_[k] >> 6] |= Bit(gatedFirst_[k]);
  }
  Close(start);
  const int32_t state = Keep(start);
  startGates_[slot] = open;
  startStates_[slot] = state;
  if (gates_ == 0) plainStart_ = state;
  return state;
}

int32_t ListAutomaton::MakeStep(int32_t state, uint8_t c) {
  // Each token under way that takes the character hands on to the next
  // place; each `*` under way stays.
  const uint64_t* places = arena_ + placesAt_[state];
  const uint64_t* takes = classTakes_ + classOf_[c] * words_;
  uint64_t* next = scratch_;
  uint64_t carry = 0;
  for (uint32_t w = 0; w < words_; ++w) {
    const uint64_t taken = places[w] & takes[w];
    next[w] = taken << 1 | carry | (places[w] & star_[w]);
    carry = taken >> 63;
  }
  // A run of tokens that has just been taken whole, at the earliest start
  // the `*` before it could give it, ends that `*`'s search: the matcher
  // never takes a later start once one has gone through.
  for (uint32_t w = 0; w < words_; ++w) {
    for (uint64_t done = next[w] & ends_[w] & ~places[w]; done != 0; done &= done - 1) {
      const uint32_t place = w * 64 + static_cast<uint32_t>(__builtin_ctzll(done));
      ClearPlaces(next, segmentStart_[place], place);
    }
  }
  Close(next);
  const uint32_t restartsBefore = restarts_;
  const int32_t found = Keep(next);
  // Unless the states were dropped to make it, `state` and its steps are
  // still in place: Make only writes the steps of the new state. A step to
  // a final state is kept as such, so that the walk tells it by the sign
  // of the step alone.
  if (restarts_ == restartsBefore) {
    steps_[(static_cast<uint32_t>(state) << strideShift_) + classOf_[c]] =
        static_cast<int16_t>((flags_[found] & kFinal) != 0 ? StepToFinal(found) : found);
  }
  return found;
}

bool ListAutomaton::Answer(const char* name, size_t length, bool* selected) {
  if (!ready_) return false;
  // Kept in locals: the loop below is the whole cost of a name.
  const uint8_t* const flags = flags_;
  const int16_t* const steps = steps_;
  const uint8_t* const classOf = classOf_;
  const uint32_t shift = strideShift_;
  int32_t state = plainStart_ != kUnmade ? plainStart_ : StartFor(name, length);
  if ((flags[state] & kFinal) == 0) {
    for (size_t i = 0; i < length; ++i) {
      const uint8_t c = static_cast<uint8_t>(name[i]);
      int32_t next = steps[(static_cast<uint32_t>(state) << shift) + classOf[c]];
      if (next < 0) {  // a step not made yet, or one to a final state
        next = next == kUnmade ? MakeStep(state, c) : FinalState(next);
        if ((flags[next] & kFinal) != 0) {
          state = next;
          break;
        }
      }
      state = next;
    }
  }
  *selected = (flags[state] & (kSelected | kSure)) != 0;
  return true;
}

}  // namespace arwalk
