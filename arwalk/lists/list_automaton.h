// The automaton of a list, on a host (the DOS build has no room for it,
// and compiles none of it): every pattern of the list run over a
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
// are tried on (not `[A-]B]`): Add tells the caller of any other, which it
// then tests on its own. Its memory is a fixed budget: the places of the
// states of both lists lie in one arena of 4.5 MiB, one list's from each
// end, so that a list whose states are few leaves the room to the other;
// a list may always take up to half of it. When a list's states fill its
// share, they are dropped and made again from the name under way on, as
// names reach them, so that a name never costs more than a step of every
// place for each of its characters. Only the pages the states use are
// ever touched.
//
// A pattern with a token that takes no printable character (`[\x01-\x1F]`),
// as no name of most boards holds, is started only on a name that holds
// one of the characters of that token: the other names, which it cannot
// match, then never run its places at all. The answer is the matcher's
// either way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace arwalk {

class ListAutomaton;

/// The arena the places of the automata's states lie in: one automaton's
/// from the bottom, another's from the top. It keeps a pointer to the
/// automaton that took each end (automata live as long as the program).
class StateArena {
 public:
  static constexpr uint32_t kWords = 576u * 1024;  // 4.5 MiB

 private:
  friend class ListAutomaton;
  uint64_t words_[kWords] = {};
  uint32_t used_[2] = {0, 0};                    // words taken from each end
  uint32_t epoch_[2] = {0, 0};                   // a new one each time an end is taken over
  ListAutomaton* user_[2] = {nullptr, nullptr};  // the automaton that took each end last
};

/// The arena of the lister's two lists (and of any other automaton),
/// zeros in the image: no start-up code writes into its pages.
inline constinit StateArena ListStates;

enum class ArenaEnd : uint8_t { kBottom = 0, kTop = 1 };

class ListAutomaton {
 public:
  // Places of the patterns: a pattern of n tokens has n + 1 of them.
  static constexpr uint32_t kMostPlaces = 1000 * 21 + 64;
  static constexpr uint32_t kMostWords = (kMostPlaces + 63) / 64;
  // The memory of the states of a list, beside its places in the arena
  // (where the table of the places each class of characters takes lies
  // too): the steps out of the states, and the table of the states.
  static constexpr uint32_t kMostSteps = 256u * 1024;  // 0.5 MiB
  static constexpr uint32_t kSlots = 1u << 15;         // of the table of states by their places
  // A step is kept in 16 bits: a state's number, kUnmade, or -2 - the
  // number of a state after which the rest of the name changes nothing.
  static constexpr uint32_t kMostStates = kSlots / 2 - 2;  // the table of states stays half empty

  /// Empties it: no pattern, and nothing to answer with.
  void Clear();

  /// Takes one more pattern: false for one it cannot take (a set whose
  /// end depends on the character, or more places or sets than it holds),
  /// which is left out, for the caller to test on its own.
  bool Add(const char* entry, size_t length);

  /// Makes it ready once the last pattern is in.
  void Seal();

  /// True when it can answer: sealed.
  bool Ready() const { return ready_; }

  /// Whether a pattern it took matches the name, in `*selected`. True
  /// once it is ready, whatever the name.
  bool Answer(const char* name, size_t length, bool* selected);

  /// The end of ListStates its states take from (the bottom unless told),
  /// from the next Seal on. Two automata that answer in turn take one end
  /// each; one that finds its end taken over starts over.
  void TakeArenaFrom(ArenaEnd end) { end_ = static_cast<uint8_t>(end); }

  /// Holds its states to `words` words of places and `steps` steps from
  /// the next Seal on (at most the whole budget), so that the tests see it
  /// start over often. Clear leaves it.
  void LimitMemory(uint32_t words, uint32_t steps);

  /// How many times the states were dropped and made again since Seal.
  uint32_t Restarts() const { return restarts_; }

 private:
  static constexpr int32_t kUnmade = -1;
  static constexpr int32_t kOutOfMemory = -2;
  static constexpr uint32_t kLongestPattern = 255;

  [[gnu::noinline]] int32_t MakeStep(int32_t state, uint8_t c);
  [[gnu::noinline]] int32_t StartFor(const char* name, size_t length);
  uint64_t GatesOpenedBy(const char* name, size_t length) const;  // bit g: gate g
  void ForgetStart() { plainStart_ = kUnmade; }
  static constexpr int32_t StepToFinal(int32_t state) { return -2 - state; }
  static constexpr int32_t FinalState(int32_t step) { return -2 - step; }
  int32_t Find(const uint64_t* places, uint32_t hash) const;
  int32_t Make(const uint64_t* places, uint32_t hash);
  int32_t Keep(const uint64_t* places);
  void DropStates();
  void LayOut();
  uint64_t* Take(uint32_t words);
  void Close(uint64_t* places) const;
  void ZeroWordsFor(uint32_t places);
  uint16_t KeepSet(const uint64_t (&members)[4]);
  uint8_t KeepGate(const uint64_t (&members)[4]);

  bool ready_ = false;
  uint32_t places_ = 0;       // places of the patterns taken so far
  uint32_t zeroedWords_ = 0;  // words of the places' bits cleared for them
  uint32_t words_ = 0;        // words of a state's set of places
  // The characters the token at each place takes: one of the distinct
  // sets of characters of the list's tokens.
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
  uint64_t start_[kMostWords];  // of the patterns started on every name
  uint64_t accept_[kMostWords];
  uint64_t sure_[kMostWords];
  uint64_t ends_[kMostWords];           // a `*`, or the end, after a run of tokens
  uint16_t segmentStart_[kMostPlaces];  // of such an end: where its run began
  uint64_t scratch_[kMostWords];
  // The gates: tokens of printable-free sets, up to 64 of them, each with
  // the patterns (by their first place) started only on a name that holds
  // one of its characters.
  static constexpr uint32_t kMostGates = 64;
  static constexpr uint32_t kMostGated = 1000;
  static constexpr uint8_t kNoGate = 0xFF;
  uint64_t gateSets_[kMostGates][4];
  uint32_t gates_ = 0;
  uint64_t gatesOf_[256];  // bit g: character c is one of gate g's
  uint32_t gatedFirst_[kMostGated];
  uint8_t gatedGate_[kMostGated];
  uint32_t gated_ = 0;
  // The start state of each set of gates a name opens, as made since the
  // states were last dropped (one way: a later set of gates takes the slot).
  static constexpr uint32_t kStartSlots = 64;
  uint64_t startGates_[kStartSlots];
  int32_t startStates_[kStartSlots];
  // The start of every name, for a list without gates, while its end of
  // the arena is its own and its states are kept (kUnmade: to be found).
  int32_t plainStart_ = kUnmade;
  // Characters that every token takes alike form one class, one step each.
  uint8_t classOf_[256];
  uint8_t classFirst_[256];  // a character of each class
  uint32_t classes_ = 0;
  uint32_t strideShift_ = 0;  // the steps of a state: 1 << strideShift_ slots, for its classes
  // Its end of the arena: the places each class takes, class by class;
  // then the places of each state.
  uint64_t* arena_ = ListStates.words_;
  uint8_t end_ = 0;
  uint32_t epoch_ = 0;  // its end's, when it took it
  const uint64_t* classTakes_ = nullptr;
  uint32_t takesWords_ = 0;  // of the arena's words at its end, those of classTakes_
  uint32_t stateWords_ = 0;  // the most its states' places may take
  uint32_t stepsEnd_ = kMostSteps;
  uint32_t limitWords_ = StateArena::kWords;  // as LimitMemory asks
  uint32_t limitSteps_ = kMostSteps;
  uint32_t restarts_ = 0;
  // The states: the places of each in the arena, the state each class
  // leads to (kUnmade until a name takes that step), and their flags.
  uint32_t placesAt_[kMostStates];
  int16_t steps_[kMostSteps];
  uint8_t flags_[kMostStates];
  uint32_t states_ = 0;
  int32_t slots_[kSlots];  // the states (number + 1; 0: none) by a hash of their places
};

}  // namespace arwalk
