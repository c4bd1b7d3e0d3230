#include "arwalk/lists/bits.h"
#include "arwalk/lists/filter_index.h"
#include "arwalk/lists/filter_index_build.h"
#include "arwalk/lists/filter_index_internal.h"
#include "arwalk/lists/filter_index_nodes.h"
#include "arwalk/lists/filter_index_reading.h"
#include "arwalk/lists/wildcard.h"

namespace arwalk {
namespace {

using namespace index_detail;

Singles& SinglesOf(FilterIndex& index, KeyKind side, bool withOther) {
  return side == kHead ? index.headSingles[withOther] : index.tailSingles[withOther];
}
uint16_t* LengthsOf(FilterIndex& index, KeyKind side) {
  return side == kHead ? index.headLengths : index.tailLengths;
}

/// Notes that a key of `keyLength` characters exists at that end.
void NoteKeyLength(FilterIndex& index, KeyKind side, const Ends& entry, size_t keyLength,
                   bool withOther) {
  const uint8_t outer = static_cast<uint8_t>(entry.At(side, 0));
  (side == kHead ? index.headOuters : index.tailOuters) |= uint64_t{1} << (outer & 63);
  if (keyLength == 1) {
    SinglesOf(index, side, withOther)[outer >> 3] |= static_cast<uint8_t>(1u << (outer & 7));
    return;
  }
  LengthsOf(index, side)[PairSlot(entry.At(side, 0), entry.At(side, 1))] |=
      static_cast<uint16_t>(1u << (keyLength - 2 + (withOther ? kWithOtherShift : 0)));
}

// How far along a chain an identical entry is looked for: enough for the
// usual short chains, and a bound on the work of a load.
constexpr unsigned kLongestSameSearch = 16;

/// The entry in the chain of `key` that `same` finds identical to entry
/// `number`, looking at the nodes from `firstNode` on (pattern nodes, or the
/// text nodes above them).
bool HasIdentical(const FilterIndex& index, uint32_t key, uint16_t firstNode, uint16_t number,
                  SameEntries same, const void* context) {
  if (same == nullptr) return false;
  const uint8_t tag = TagOf(key);
  uint16_t link = index.bucketFirst[BucketOf(key)];
  for (unsigned step = 0; link != FilterIndex::kNoLink && step < kLongestSameSearch; ++step) {
    const uint16_t node = NodeOf(link);
    link = index.nodeNext[node];
    if (index.nodeTag[node] != tag || node < firstNode ||
        node >= firstNode + kFilterIndexCapacity) {
      continue;
    }
    if (same(context, static_cast<uint16_t>(node - firstNode), number)) return true;
  }
  return false;
}

void AppendToRest(FilterIndex& index, uint16_t node) {
  index.nodeNext[node] = FilterIndex::kNoLink;
  if (index.restFirst == FilterIndex::kNoLink) {
    index.restFirst = LinkTo(node);
  } else {
    index.nodeNext[NodeOf(index.restLast)] = LinkTo(node);
  }
  index.restLast = LinkTo(node);
}

/// True for an entry of `?`s and `*`s that ends in `*`: each `?` takes a
/// character or, once the name is used up, none, and the last `*` takes
/// whatever is left, so it matches every name (`*`, `?*`, `*?*`).
bool MatchesEveryName(const char* entry, size_t length) {
  if (length == 0 || entry[length - 1] != '*') return false;
  for (size_t i = 0; i < length; ++i) {
    if (entry[i] != '*' && entry[i] != '?') return false;
  }
  return true;
}

constexpr size_t KeyLength(size_t plain) {
  return plain < kLongestEnd ? plain : kLongestEnd;
}

/// Files the pattern node of an entry under `key`, unless an identical
/// entry is there already. False when it is.
bool FileUnder(FilterIndex& index, uint16_t node, uint32_t key, SameEntries same,
               const void* context) {
  if (HasIdentical(index, key, 0, node, same, context)) return false;
  Chain(index, node, key);
  return true;
}

// A chain this long is crowded; a set of this many pairs spreads an entry.
constexpr unsigned kCrowded = 8;
constexpr unsigned kFewPairs = 6;

/// The score of the most common pair a member of `first` makes with one of
/// `second`.
int RarestPairScore(const FewMembers& first, const FewMembers& second) {
  int least = 3 * kRare;
  for (unsigned a = 0; a < first.count; ++a) {
    for (unsigned b = 0; b < second.count; ++b) {
      const int score = Rarity(static_cast<char>(first.members[a])) +
                        Rarity(static_cast<char>(second.members[b])) + kPairBonus;
      if (score < least) least = score;
    }
  }
  return least;
}

/// The length of the chain of `key`'s bucket, counted up to kCrowded.
unsigned ChainLength(const FilterIndex& index, uint32_t key) {
  unsigned length = 0;
  for (uint16_t link = index.bucketFirst[BucketOf(key)];
       link != FilterIndex::kNoLink && length < kCrowded; link = index.nodeNext[NodeOf(link)]) {
    ++length;
  }
  return length;
}

/// Files an entry under every pair a set makes with the token beside it,
/// one spare node each; false when it has no such set or too few spare
/// nodes are left.
bool AddUnderPairs(FilterIndex& index, uint16_t node, const Reading& reading) {
  const FewMembers& first = reading.pairFirst;
  const FewMembers& second = reading.pairSecond;
  const unsigned pairs = first.count * second.count;
  if (pairs < 2 || static_cast<unsigned>(FilterIndex::kSpareNodes - index.sparesUsed) < pairs) {
    return false;
  }
  for (unsigned a = 0; a < first.count; ++a) {
    for (unsigned b = 0; b < second.count; ++b) {
      const char one = static_cast<char>(first.members[a]);
      const char two = static_cast<char>(second.members[b]);
      index.spareEntry[index.sparesUsed] = node;
      Chain(index, static_cast<uint16_t>(FilterIndex::kSpareFirst + index.sparesUsed++),
            PairKey(one, two));
      SetBit(index.pairKeys, PairKeyBit(one, two));
      index.innerStarts[static_cast<uint8_t>(one)] |= kStartsPair;
    }
  }
  index.hasInnerKeys = true;
  return true;
}

// Before the first `*` every token takes one character at its place from
// the start of the name, and after the last `*` at its place from the end,
// give or take the closing `?`s (see Places). So a run of tokens there, each
// a character or a set of few members, is a key at its place: every name
// the entry matches spells the run there in one of the ways its sets allow.
// An entry is filed under each spelling at each place the closing `?`s
// leave open, while that makes few keys.
constexpr unsigned kMostPlacedKeys = 16;
constexpr unsigned kMostTokens = 32;  // tokens of an entry read for its places

/// A token that takes one character at a known place: its members when
/// few, else count 0 (a `?`, or a set of many members), which no key holds.
struct PlacedToken {
  FewMembers members;
};

/// The tokens of one end of an entry, in order from that end.
struct EndTokens {
  PlacedToken tokens[kMostTokens];
  unsigned count = 0;
  unsigned slack = 0;  // the closing `?`s, not among the tokens
};

/// The run of tokens of one end that makes the best placed key: the
/// longest, then the one of fewest keys.
struct PlacedRun {
  KeyKind side = kHead;
  unsigned place = 0;
  unsigned length = 0;  // 0: none
  unsigned keys = 0;    // spellings times places
};

/// The tokens of the entry up to its first set of open end, `*` as a
/// token of no members and `star` set. False when the entry holds such a
/// set, or more tokens than are read.
struct EntryToken {
  bool star;
  bool question;
  PlacedToken placed;
};

bool ReadTokens(const char* entry, size_t length, EntryToken (&tokens)[kMostTokens],
                unsigned& count) {
  count = 0;
  size_t position = 0;
  while (position < length) {
    if (count == kMostTokens) return false;
    PatternToken read;
    position = ReadPatternToken(entry, position, length, read);
    if (position == 0) return false;
    EntryToken& token = tokens[count++];
    token.star = read.star;
    token.question = read.question;
    token.placed.members = FewMembers{};
    if (!read.star && !read.question) {
      const FewMembers few = ListMembers(read.members);
      if (few.count <= kMostOneOf) token.placed.members = few;
    }
  }
  return true;
}

/// The tokens before the first `*`, from the start; and, when every token
/// was read, those after the last `*`, from the end, but the closing `?`s.
void ReadEnds(const char* entry, size_t length, EndTokens& head, EndTokens& tail) {
  EntryToken tokens[kMostTokens];
  unsigned count = 0;
  const bool whole = ReadTokens(entry, length, tokens, count);
  unsigned firstStar = count;
  unsigned lastStar = count;
  for (unsigned i = 0; i < count; ++i) {
    if (!tokens[i].star) continue;
    if (firstStar == count) firstStar = i;
    lastStar = i;
  }
  for (unsigned i = 0; i < firstStar; ++i) head.tokens[head.count++] = tokens[i].placed;
  if (!whole || lastStar == count) return;
  unsigned end = count;
  while (end > lastStar + 1 && tokens[end - 1].question) {
    --end;
    ++tail.slack;
  }
  for (unsigned i = end; i > lastStar + 1; --i) tail.tokens[tail.count++] = tokens[i - 1].placed;
}

/// The best run of an end's tokens that begins within kPlaces of it.
PlacedRun BestRun(const EndTokens& end, KeyKind side) {
  PlacedRun best;
  best.side = side;
  const unsigned places = end.slack + 1;
  for (unsigned place = 0; place + end.slack < FilterIndex::kPlaces && place < end.count; ++place) {
    unsigned spellings = 1;
    for (unsigned length = 0; place + length < end.count && length < kLongestEnd;) {
      const unsigned members = end.tokens[place + length].members.count;
      if (members == 0 || spellings * members * places > kMostPlacedKeys) break;
      spellings *= members;
      ++length;
      const unsigned keys = spellings * places;
      if (length > best.length || (length == best.length && keys < best.keys)) {
        best.place = place;
        best.length = length;
        best.keys = keys;
      }
    }
  }
  return best;
}

/// Notes a key of `length` characters, `first` and `second` the two
/// nearest the end, at `place` from that end.
void NotePlacedKey(FilterIndex& index, KeyKind side, unsigned place, size_t length, uint8_t first,
                   uint8_t second) {
  if (place == 0) {
    (side == kHead ? index.headOuters : index.tailOuters) |= CharacterBit(first);
    LengthsOf(index, side)[PairSlot(static_cast<char>(first), static_cast<char>(second))] |=
        static_cast<uint16_t>(1u << (length - 2));
    return;
  }
  const unsigned row = side == kHead ? 0 : 1;
  index.placedLengths[row][place] =
      static_cast<uint8_t>(index.placedLengths[row][place] | 1u << (length - 1));
  index.placedOuters[row][place] |= CharacterBit(first);
  index.placesKeyed[row] = static_cast<uint8_t>(index.placesKeyed[row] | 1u << place);
  index.hasPlacedKeys = true;
}

/// Files the entry under every spelling of its run at every place open to
/// it: under its own node when that is one key, else one spare node each.
/// False when the entry is identical to one filed before.
bool FileUnderRun(FilterIndex& index, uint16_t node, const EndTokens& end, const PlacedRun& run,
                  SameEntries same, const void* context) {
  unsigned choice[kLongestEnd] = {};  // the member each token spells, as a counter
  for (unsigned spelling = 0; spelling * (end.slack + 1) < run.keys; ++spelling) {
    char key[kLongestEnd];
    for (unsigned n = 0; n < run.length; ++n) {
      key[n] = static_cast<char>(end.tokens[run.place + n].members.members[choice[n]]);
    }
    for (unsigned place = run.place; place <= run.place + end.slack; ++place) {
      uint32_t hash = place == 0 ? Seed(run.side) : PlacedSeed(run.side, place);
      for (unsigned n = 0; n < run.length; ++n) hash = Step(hash, key[n]);
      if (run.keys == 1) {
        if (!FileUnder(index, node, hash, same, context)) return false;
        index.nodeOtherEnd[node] = 0;
      } else {
        index.spareEntry[index.sparesUsed] = node;
        Chain(index, static_cast<uint16_t>(FilterIndex::kSpareFirst + index.sparesUsed++), hash);
      }
      NotePlacedKey(index, run.side, place, run.length, static_cast<uint8_t>(key[0]),
                    static_cast<uint8_t>(key[1]));
    }
    for (unsigned n = run.length; n-- > 0;) {  // the next spelling
      if (++choice[n] < end.tokens[run.place + n].members.count) break;
      choice[n] = 0;
    }
  }
  return true;
}

/// An entry with no plain end but a run of two characters or more at a
/// known place from an end: filed under that run. `filed` is false when
/// it has no such run, or too few spare nodes are left.
bool AddPlacedKey(FilterIndex& index, uint16_t node, const char* entry, size_t length,
                  SameEntries same, const void* context, bool& filed) {
  // A `*` at both ends leaves no token at a known place (a last `*` that
  // belongs to a set leaves the set open, and the end unread).
  filed = false;
  if (length > 0 && entry[0] == '*' && entry[length - 1] == '*') return true;
  EndTokens head;
  EndTokens tail;
  ReadEnds(entry, length, head, tail);
  const PlacedRun fromHead = BestRun(head, kHead);
  const PlacedRun fromTail = BestRun(tail, kTail);
  const bool headBetter = fromHead.length > fromTail.length ||
                          (fromHead.length == fromTail.length && fromHead.keys <= fromTail.keys);
  const PlacedRun& run = headBetter ? fromHead : fromTail;
  filed = run.length >= 2 && (run.keys == 1 || static_cast<unsigned>(FilterIndex::kSpareNodes -
                                                                     index.sparesUsed) >= run.keys);
  if (!filed) return true;
  return FileUnderRun(index, node, headBetter ? head : tail, run, same, context);
}

/// An entry with no plain end: filed under its rarest inner pair or
/// character, else tried on every name (its text node then finds an
/// identical entry later on).
bool AddInnerKey(FilterIndex& index, uint16_t node, const Reading& reading, const char* entry,
                 size_t length, SameEntries same, const void* context) {
  // A pair that many entries are filed under already costs every name that
  // holds it a long chain: the pairs of a set beside it spread them out,
  // when each of them is rarer.
  const uint32_t pairKey = PairKey(reading.pair[0], reading.pair[1]);
  if (reading.pairScore >= 0 && ChainLength(index, pairKey) >= kCrowded &&
      reading.pairFirst.count * reading.pairSecond.count <= kFewPairs &&
      RarestPairScore(reading.pairFirst, reading.pairSecond) > reading.pairScore &&
      AddUnderPairs(index, node, reading)) {
    return true;
  }
  if (reading.pairScore >= 0 && reading.pairScore >= reading.singleScore) {
    if (!FileUnder(index, node, PairKey(reading.pair[0], reading.pair[1]), same, context)) {
      return false;
    }
    SetBit(index.pairKeys, PairKeyBit(reading.pair[0], reading.pair[1]));
    index.innerStarts[static_cast<uint8_t>(reading.pair[0])] |= kStartsPair;
    index.hasInnerKeys = true;
    return true;
  }
  if (reading.singleScore < kRare && AddUnderPairs(index, node, reading)) return true;
  if (reading.singleScore >= 0) {
    if (!FileUnder(index, node, CharacterKey(reading.single), same, context)) return false;
    index.innerStarts[static_cast<uint8_t>(reading.single)] |= kIsCharacterKey;
    index.hasInnerKeys = true;
    return true;
  }
  const uint32_t text = HashForward(kText, entry, length);
  if (HasIdentical(index, text, kFilterIndexCapacity, node, same, context)) return false;
  Chain(index, static_cast<uint16_t>(kFilterIndexCapacity + node), text);
  AppendToRest(index, node);
  return true;
}

}  // namespace

namespace index_detail {

/// Files the entry under its pattern key; false when it is left out, as
/// identical to an entry filed before.
bool AddPatternKey(FilterIndex& index, uint16_t node, const char* entry, size_t length,
                   SameEntries same, const void* context) {
  const Reading reading = ReadEntry(entry, length);
  KeepNeeds(index, node, reading.needs);
  index.nodeOtherEnd[node] = 0;
  const size_t head = PlainHeadLength(entry, length);
  if (head == length && length <= kLongestWhole) {
    const uint32_t key = HashForward(kWhole, entry, length);
    if (!FileUnder(index, node, key, same, context)) return false;
    index.wholeLengths |= uint32_t{1} << length;
    return true;
  }
  if (MatchesEveryName(entry, length)) {
    index.selectsAll = true;
    return false;
  }
  const size_t headKey = KeyLength(head);
  const size_t tailKey = KeyLength(PlainTailLength(entry, length));
  if (headKey == 0 && tailKey == 0) {
    bool placed = false;
    const bool kept = AddPlacedKey(index, node, entry, length, same, context, placed);
    if (placed) return kept;
    return AddInnerKey(index, node, reading, entry, length, same, context);
  }
  // Filed under the longer end; the shorter one, when there is one, is
  // checked on each name before the pattern is tried.
  const Ends ends{entry, length};
  const KeyKind side = headKey >= tailKey ? kHead : kTail;
  const KeyKind other = side == kHead ? kTail : kHead;
  const size_t keyLength = side == kHead ? headKey : tailKey;
  const size_t otherLength = side == kHead ? tailKey : headKey;
  const bool withOther = otherLength != 0;
  const uint32_t key = ends.Hash(side, keyLength);
  if (!FileUnder(index, node, withOther ? WithOuter(key, ends.At(other, 0)) : key, same, context)) {
    return false;
  }
  NoteKeyLength(index, side, ends, keyLength, withOther);
  index.nodeOtherEnd[node] =
      otherLength == 0 ? 0 : OtherEnd(otherLength, ends.Hash(other, otherLength));
  return true;
}

}  // namespace index_detail
}  // namespace arwalk
