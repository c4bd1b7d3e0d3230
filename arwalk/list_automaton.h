// The automaton of a list, on a host: every pattern of the list run over a
// name at once, one step a character, so that a name costs the same few
// steps whatever shapes the entries have, sets and stars at both ends
// included, where the index must try every entry its keys cannot rule out.
//
// The matcher gives every plain character and every set one character of
// the name, every `?` one or, once the name is used up, none, and tries the
// tokens after a `*` at the earliest place the `*` lets them start: the
// first start from which they all take their characters is the one kept,
// and a name left over when the pattern is used up fails it (`*A` does not
// match "AA"). So a pattern's state is the set of its places that the name
// so far has reached: the `*` it stands after, and for each start still
// under way the token it has come to. When the tokens after a `*` have all
// been taken from one start, that start was the earliest, and every other
// start and the `*` itself are given up; the next `*`, or the end, is
// reached. A name is selected when, at its end, some pattern has only `?`s
// and `*`s left from a place it has reached.
//
// The places of all the patterns, one bit each, make one state of the list.
// The list's states are made as names reach them and kept with the state
// each class of characters leads to, so that names run along steps made
// before: a few thousand states serve a board of many areas.
//
// It takes only patterns whose sets read the same whatever character they
// are tried on (not `[A-]B]`). Its memory is fixed: when the states of a
// list outgrow it, the automaton gives up for the rest of the run and the
// index answers instead. The answer is the matcher's either way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace arwalk {

#if !defined(AREAWALK_REAL_MODE)

class ListAutomaton {
 public:
  // Places of the patterns: a pattern of n tokens has n + 1 of them.
  static constexpr uint32_t kMostPlaces = 1000 * 21 + 64;
  static constexpr uint32_t kMostWords = (kMostPlaces + 63) / 64;
  // The memory of the states: their places and the steps out of them.
  static constexpr uint32_t kArenaWords = 1u << 20;  // 8 MiB
  static constexpr uint32_t kSlots = 1u << 16;       // of the table of states by their places
  // A step is kept in 16 bits: a state's number, kUnmade, or -2 - the
  // number of a state after which the rest of the name changes nothing.
  static constexpr uint32_t kMostStates = 32766;
  static_assert(kMostStates <= kSlots / 2, "the table of states stays half empty");

  /// Empties it: no pattern, and nothing to answer with.
  void Clear();

  /// Takes one more pattern; a pattern it cannot take leaves it without
  /// answers (Ready false) until cleared.
  void Add(const char* entry, size_t length);

  /// Makes it ready once the last pattern is in.
  void Seal();

  /// True when it can answer: sealed, every pattern taken, and within its
  /// memory so far.
  bool Ready() const { return ready_; }

  /// Whether a pattern of the list matches the name: true or false in
  /// `*selected`, when the automaton can tell; false (and not Ready from
  /// then on) when its states have outgrown its memory.
  bool Answer(const char* name, size_t length, bool* selected);

 private:
  static constexpr int32_t kUnmade = -1;
  static constexpr int32_t kOutOfMemory = -2;
  static constexpr uint32_t kLongestPattern = 255;
  static constexpr uint32_t kMostSteps = 1u << 22;  // 8 MiB

  [[gnu::noinline]] int32_t MakeStep(int32_t state, uint8_t c);
  static constexpr int32_t StepToFinal(int32_t state) { return -2 - state; }
  static constexpr int32_t FinalState(int32_t step) { return -2 - step; }
  int32_t Find(const uint64_t* places, uint32_t hash) const;
  int32_t Make(const uint64_t* places, uint32_t hash);
  void Close(uint64_t* places) const;
  void ZeroWordsFor(uint32_t places);
  uint16_t KeepSet(const uint64_t (&members)[4]);
  void GiveUp() {
    ready_ = false;
    failed_ = true;
  }

  bool ready_ = false;
  bool failed_ = false;
  uint32_t places_ = 0;       // places of the patterns taken so far
  uint32_t zeroedWords_ = 0;  // words of the places' bits cleared for them
  uint32_t words_ = 0;        // words of a state's set of places
  // The characters the token at each place takes: one of the distinct
  // sets of characters of the list's tokens (too many: it gives up).
  static constexpr uint32_t kMostSets = 4096;
  static constexpr uint32_t kSetSlots = 2 * kMostSets;
  static constexpr uint16_t kNoSet = 0xFFFF;
  uint64_t sets_[kMostSets][4];
  uint64_t setClasses_[kMostSets][4];  // the classes of characters each set takes
  uint32_t setCount_ = 0;
  uint16_t setSlots_[kSetSlots];  // the sets (number + 1; 0: none) by a hash of their characters
  uint16_t setAt_[kMostPlaces];   // the set of the token at each place
  // Where each token is a `*`; where each pattern starts; where only `?`s
  // and `*`s are left; where a closing `*` stands.
  uint64_t star_[kMostWords];
  uint64_t start_[kMostWords];
  uint64_t accept_[kMostWords];
  uint64_t sure_[kMostWords];
  uint64_t ends_[kMostWords];           // a `*`, or the end, after a run of tokens
  uint16_t segmentStart_[kMostPlaces];  // of such an end: where its run began
  uint64_t scratch_[kMostWords];
  // Characters that every token takes alike form one class, one step each.
  uint8_t classOf_[256];
  uint8_t classFirst_[256];                // a character of each class
  uint64_t classTakes_[256 * kMostWords];  // the places that take each class, class by class
  uint32_t classes_ = 0;
  uint32_t strideShift_ = 0;  // the steps of a state: 1 << strideShift_ slots, for its classes
  // The states: the places of each in the arena, the state each class
  // leads to (kUnmade until a name takes that step), and their flags.
  uint64_t arena_[kArenaWords];
  uint32_t arenaUsed_ = 0;
  uint32_t placesAt_[kMostStates];
  int16_t steps_[kMostSteps];  // a state's number fits: kMostStates is 2^15
  uint8_t flags_[kMostStates];
  uint32_t states_ = 0;
  int32_t slots_[kSlots];  // the states (number + 1; 0: none) by a hash of their places
  int32_t startState_ = kUnmade;
};

#endif

}  // namespace arwalk
