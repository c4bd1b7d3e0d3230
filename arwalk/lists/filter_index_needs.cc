#include "arwalk/lists/bits.h"
#include "arwalk/lists/filter_index.h"
#include "arwalk/lists/filter_index_internal.h"
#include "arwalk/lists/filter_index_reading.h"
#include "arwalk/lists/wildcard.h"

namespace arwalk {
namespace {

using namespace index_detail;

// The most members of a set asked of the character at its place.
constexpr unsigned kMostWide = 192;

/// The characters of each kind, as a set's members are held.
struct KindTable {
  uint64_t words[8][4] = {};
  constexpr KindTable() {
    for (unsigned c = 0; c < 256; ++c)
      words[KindOf(static_cast<uint8_t>(c))][c >> 6] |= uint64_t{1} << (c & 63);
  }
};
constexpr KindTable kKinds;

/// The kinds of the members of a set, bit k for kind k.
unsigned KindsOf(const uint64_t (&members)[4]) {
  unsigned kinds = 0;
  for (unsigned kind = 0; kind < 8; ++kind) {
    const uint64_t(&of)[4] = kKinds.words[kind];
    const uint64_t shared =
        (members[0] & of[0]) | (members[1] & of[1]) | (members[2] & of[2]) | (members[3] & of[3]);
    if (shared != 0) kinds |= 1u << kind;
  }
  return kinds;
}

/// The characters of a set, each as bit c % 64.
uint64_t FoldMembers(const uint64_t (&members)[4]) {
  return members[0] | members[1] | members[2] | members[3];
}

/// The pair bits of every pair of a member of `first` and one of `second`.
uint64_t PairsOf(const FewMembers& first, const FewMembers& second) {
  uint64_t pairs = 0;
  for (unsigned a = 0; a < first.count; ++a) {
    for (unsigned b = 0; b < second.count; ++b) {
      pairs |= uint64_t{1} << PairBit(static_cast<char>(first.members[a]),
                                      static_cast<char>(second.members[b]));
    }
  }
  return pairs;
}

/// A token that takes one known character: noted as needed, with the pair
/// it makes with the one before it.
void NoteCharacter(Reading& reading, int previous, uint8_t c) {
  reading.needs.characters |= CharacterBit(c);
  const int score = Rarity(static_cast<char>(c));
  if (score > reading.singleScore) {
    reading.singleScore = score;
    reading.single = static_cast<char>(c);
  }
  if (previous < 0) return;
  reading.needs.pairs |= uint64_t{1} << PairBit(static_cast<char>(previous), static_cast<char>(c));
  const int pairScore = Rarity(static_cast<char>(previous)) + score + kPairBonus;
  if (pairScore > reading.pairScore) {
    reading.pairScore = pairScore;
    reading.pair[0] = static_cast<char>(previous);
    reading.pair[1] = static_cast<char>(c);
  }
}

/// A known character met once more: the one met most often (the rarer on
/// a tie), when more than once, is needed that often.
void NoteRepeat(EntryNeeds& needs, uint8_t (&times)[256], uint8_t c) {
  if (times[c] < 255) ++times[c];
  if (times[c] < 2) return;
  if (times[c] > needs.repeats ||
      (times[c] == needs.repeats && Rarity(static_cast<char>(c)) > Rarity(needs.repeated))) {
    needs.repeats = times[c];
    needs.repeated = static_cast<char>(c);
  }
}

// Before the first `*` every token takes one character: a `?` takes none
// only at the end of the text, and then every token after it that needs a
// character fails. So a plain character there stands at its token's place
// from the start of the name. After the last `*` the same holds from the
// end, but for the `?`s that close the entry, which take one character or
// none each: the place from the end is known within their number.
class Places {
 public:
  void Wildcard(bool star) {
    if (star) {
      starSeen_ = true;
      tokens_ = 0;
      closing_ = 0;
      tailScore_ = -1;
      tailSetMembers_ = kMostOneOf + 1;
      tailWideMembers_ = kMostWide + 1;
      hasTailNear_ = false;
      return;
    }
    ++tokens_;
    ++closing_;
  }

  /// A token that takes one character: `c`, or -1 when not known; a set
  /// of `members`, whose characters are the bits of `folded`, and all of
  /// them in `wide` (for a set).
  void OneCharacter(int c, unsigned members, uint64_t folded, const uint64_t* wide) {
    closing_ = 0;
    // A set too large to name its members, negated ones among them, can
    // still be asked of the character at its place: the one of fewest
    // members at each end, when it leaves out a quarter of the characters
    // at least (`[!X]` alone would rule out too few names to pay).
    if (wide != nullptr && members > kMostOneOf && members <= kMostWide) {
      if (!starSeen_ && members < headWideMembers_) {
        headWideMembers_ = members;
        headWide_ = tokens_;
        for (unsigned w = 0; w < 4; ++w) headWideBits_[w] = wide[w];
      }
      if (members < tailWideMembers_) {
        tailWideMembers_ = members;
        tailWide_ = tokens_;
        for (unsigned w = 0; w < 4; ++w) tailWideBits_[w] = wide[w];
      }
    }
    if (members > 1 && members <= kMostOneOf) {
      if (!starSeen_ && members < headSetMembers_) {
        headSetMembers_ = members;
        headSet_ = tokens_;
        headSetBits_ = folded;
      }
      if (members < tailSetMembers_) {
        tailSetMembers_ = members;
        tailSet_ = tokens_;
        tailSetBits_ = folded;
      }
    }
    if (c >= 0) {
      const int score = Rarity(static_cast<char>(c));
      if (!starSeen_ && score > headScore_) {
        headScore_ = score;
        head_ = tokens_;
        headCharacter_ = static_cast<char>(c);
      }
      if (score > tailScore_) {
        tailScore_ = score;
        tail_ = tokens_;
        tailCharacter_ = static_cast<char>(c);
      }
      if (!starSeen_ && !hasHeadNear_) {
        hasHeadNear_ = true;
        headNear_ = tokens_;
        headNearCharacter_ = static_cast<char>(c);
      }
      hasTailNear_ = true;
      tailNear_ = tokens_;
      tailNearCharacter_ = static_cast<char>(c);
    }
    ++tokens_;
  }

  /// The places into `needs`; the one from the end only when every token
  /// was read.
  void Note(EntryNeeds& needs, bool determined) const {
    if (headScore_ >= 0 && head_ < 254) {
      needs.headPlace = static_cast<uint8_t>(head_ + 1);
      needs.headCharacter = headCharacter_;
    }
    if (hasHeadNear_ && headNear_ < 254) {
      needs.headPlace2 = static_cast<uint8_t>(headNear_ + 1);
      needs.headCharacter2 = headNearCharacter_;
    }
    if (headSetMembers_ <= kMostOneOf && headSet_ < 254) {
      needs.headSetPlace = static_cast<uint8_t>(headSet_ + 1);
      needs.headSet = headSetBits_;
    }
    if (headWideMembers_ <= kMostWide && headWide_ < 254) {
      needs.headWidePlace = static_cast<uint8_t>(headWide_ + 1);
      for (unsigned w = 0; w < 4; ++w) needs.headWide[w] = headWideBits_[w];
    }
    if (!determined || closing_ > 255) return;
    needs.tailSlack = static_cast<uint8_t>(closing_);
    const unsigned last = tokens_ - closing_ - 1;  // the token that takes the last place
    if (tailScore_ >= 0 && last - tail_ < 254) {
      needs.tailPlace = static_cast<uint8_t>(last - tail_ + 1);
      needs.tailCharacter = tailCharacter_;
    }
    if (hasTailNear_ && last - tailNear_ < 254) {
      needs.tailPlace2 = static_cast<uint8_t>(last - tailNear_ + 1);
      needs.tailCharacter2 = tailNearCharacter_;
    }
    if (tailSetMembers_ <= kMostOneOf && last - tailSet_ < 254) {
      needs.tailSetPlace = static_cast<uint8_t>(last - tailSet_ + 1);
      needs.tailSet = tailSetBits_;
    }
    if (tailWideMembers_ <= kMostWide && last - tailWide_ < 254) {
      needs.tailWidePlace = static_cast<uint8_t>(last - tailWide_ + 1);
      for (unsigned w = 0; w < 4; ++w) needs.tailWide[w] = tailWideBits_[w];
    }
  }

 private:
  bool starSeen_ = false;
  unsigned tokens_ = 0;   // since the last `*`, or from the start
  unsigned closing_ = 0;  // the `?`s at the end of those
  int headScore_ = -1;
  unsigned head_ = 0;
  char headCharacter_ = 0;
  int tailScore_ = -1;
  unsigned tail_ = 0;
  char tailCharacter_ = 0;
  // The known characters nearest each end.
  bool hasHeadNear_ = false;
  unsigned headNear_ = 0;
  char headNearCharacter_ = 0;
  bool hasTailNear_ = false;
  unsigned tailNear_ = 0;
  char tailNearCharacter_ = 0;
  // The sets of fewest members, the same way.
  unsigned headSetMembers_ = kMostOneOf + 1;
  unsigned headSet_ = 0;
  uint64_t headSetBits_ = 0;
  unsigned tailSetMembers_ = kMostOneOf + 1;
  unsigned tailSet_ = 0;
  uint64_t tailSetBits_ = 0;
  // The large sets of fewest members, the same way.
  unsigned headWideMembers_ = kMostWide + 1;
  unsigned headWide_ = 0;
  uint64_t headWideBits_[4] = {};
  unsigned tailWideMembers_ = kMostWide + 1;
  unsigned tailWide_ = 0;
  uint64_t tailWideBits_[4] = {};
};

}  // namespace

namespace index_detail {

// The matcher takes the tokens one after another, and a match ends only with
// the pattern and the text used up: every plain character and every set is
// given one text character, each `?` one or (at the end of the text) none,
// each `*` any number. Plain characters (and sets) side by side take text
// characters side by side. So the plain characters are in every name the
// entry matches, beside each other as they are in the entry.
Reading ReadEntry(const char* entry, size_t length) {
  Reading reading;
  unsigned shortest = 0;
  unsigned longest = 0;
  bool bounded = true;
  unsigned smallestSet = kMostOneOf + 1;
  unsigned fewestPairs = kMostOneOf + 1;
  FewMembers previous;    // the characters the token before takes, when it takes one
  uint64_t wide[4] = {};  // every member of the set under way
  Places places;
  uint8_t times[256] = {};  // how often each known character stands
  bool determined = true;   // every token read, none of them a set of open end
  size_t position = 0;
  while (position < length) {
    const uint8_t c = static_cast<uint8_t>(entry[position]);
    if (c == '*' || c == '?') {
      bounded = bounded && c == '?';
      longest += c == '?';
      previous.count = 0;
      previous.kinds = 0;
      places.Wildcard(c == '*');
      ++position;
      continue;
    }
    FewMembers token;
    uint64_t folded = CharacterBit(c);
    if (c == '[') {
      uint64_t members[4];
      const size_t end = ReadFixedSetMembers(entry, position, length, members);
      if (end == 0) {
        bounded = false;
        determined = false;
        break;
      }
      token = ListMembers(members);
      token.kinds = KindsOf(members);
      for (unsigned w = 0; w < 4; ++w) wide[w] = members[w];
      folded = FoldMembers(members);
      if (token.count > 1 && token.count < smallestSet) {
        smallestSet = token.count;
        reading.needs.oneOf = FoldMembers(members);
      }
      position = end;
    } else {
      token.count = 1;
      token.kinds = 1u << KindOf(c);
      token.members[0] = c;
      ++position;
    }
    ++shortest;
    ++longest;
    if (token.count == 1) {
      NoteCharacter(reading, previous.count == 1 ? previous.members[0] : -1, token.members[0]);
      NoteRepeat(reading.needs, times, token.members[0]);
    }
    places.OneCharacter(token.count == 1 ? token.members[0] : -1, token.count, folded,
                        c == '[' ? wide : nullptr);
    // Both of one kind each: a pair of those kinds side by side.
    if (previous.kinds != 0 && (previous.kinds & (previous.kinds - 1)) == 0 && token.kinds != 0 &&
        (token.kinds & (token.kinds - 1)) == 0) {
      reading.needs.kindPairs |= uint64_t{1}
                                 << (8 * LowestBit(previous.kinds) + LowestBit(token.kinds));
    }
    // Beside a set: one of the pairs its members make with the token before.
    const unsigned combinations = previous.count * token.count;
    if (combinations > 1 && combinations < fewestPairs) {
      fewestPairs = combinations;
      reading.needs.pairOneOf = PairsOf(previous, token);
      reading.pairFirst = previous;
      reading.pairSecond = token;
    }
    previous = token;
  }
  reading.needs.shortest = static_cast<uint8_t>(shortest < 254 ? shortest : 254);
  reading.needs.longest = static_cast<uint8_t>(bounded && longest < 255 ? longest : 255);
  places.Note(reading.needs, determined);
  const EntryNeeds& needs = reading.needs;
  reading.needs.asksHolds =
      (needs.characters | needs.pairs | needs.kindPairs | needs.oneOf | needs.pairOneOf) != 0;
  return reading;
}

}  // namespace index_detail

EntryNeeds ReadEntryNeeds(const char* entry, size_t length) {
  return index_detail::ReadEntry(entry, length).needs;
}

}  // namespace arwalk
