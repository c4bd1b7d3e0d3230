#include "arwalk/lists/wildcard.h"

#include <cstdint>

namespace arwalk {
namespace {

constexpr uint8_t kStar = '*';
constexpr uint8_t kQuestion = '?';
constexpr uint8_t kSetOpen = '[';
constexpr uint8_t kSetClose = ']';
constexpr uint8_t kSetNegate = '!';
constexpr uint8_t kRangeDash = '-';

/// No anchor: no `*` yet, or the token after the most recent one has not matched.
constexpr size_t kNoAnchor = static_cast<size_t>(-1);

enum class SetOutcome : uint8_t { kMatches, kFails, kRunsPastEnd };

struct SetResult {
  SetOutcome outcome;
  size_t end;  // pattern position after the set's closing `]`, when it matches
};

constexpr SetResult Matches(size_t end) {
  return {SetOutcome::kMatches, end};
}
constexpr SetResult kFails = {SetOutcome::kFails, 0};
constexpr SetResult kRunsPastEnd = {SetOutcome::kRunsPastEnd, 0};

/// Skips a set whose member covered the text character: the set ends at the
/// next `]` from `position` on.
SetResult SkipToSetEnd(const uint8_t* pattern, size_t position, size_t patternLength) {
  while (position < patternLength) {
    if (pattern[position++] == kSetClose) return Matches(position);
  }
  return kRunsPastEnd;
}

enum class SetKind : uint8_t { kAnyCharacter, kPlain, kNegated };

/// How a set begins: the any-character set `[?]`, a plain set, or a set
/// negated by the `!` right after its `[`.
struct SetStart {
  SetKind kind;
  size_t members;  // where the members begin; for `[?]`, the position after it
};

/// Reads the start of the set whose `[` is at `open`.
SetStart ReadSetStart(const uint8_t* pattern, size_t open, size_t patternLength) {
  const size_t position = open + 1;
  if (position + 1 < patternLength && pattern[position] == kQuestion &&
      pattern[position + 1] == kSetClose) {
    return {SetKind::kAnyCharacter, position + 2};
  }
  if (position < patternLength && pattern[position] == kSetNegate) {
    return {SetKind::kNegated, position + 1};
  }
  return {SetKind::kPlain, position};
}

/// Tries the set whose `[` is at `open` on the text character `ch`. Where the
/// set ends can depend on `ch`: a `]` that is the high end of a range ends the
/// set only when that range covers `ch`.
SetResult MatchSet(const uint8_t* pattern, size_t open, size_t patternLength, uint8_t ch) {
  const SetStart start = ReadSetStart(pattern, open, patternLength);
  if (start.kind == SetKind::kAnyCharacter) return Matches(start.members);
  const bool negated = start.kind == SetKind::kNegated;
  size_t position = start.members;
  // Members, left to right, until one covers ch or a `]` ends the set.
  while (position < patternLength) {
    const uint8_t low = pattern[position++];
    if (low == kSetClose) return negated ? Matches(position) : kFails;
    if (low == ch) {
      if (negated) return kFails;
      return SkipToSetEnd(pattern, position, patternLength);
    }
    if (position < patternLength && pattern[position] == kRangeDash) {
      if (++position == patternLength) return kRunsPastEnd;
      const uint8_t high = pattern[position++];
      if (low <= ch && ch <= high) {
        if (negated) return kFails;
        if (high == kSetClose) return Matches(position);
        return SkipToSetEnd(pattern, position, patternLength);
      }
    }
  }
  return kRunsPastEnd;
}

/// True for the characters that begin a wildcard token; every other
/// character outside a set stands for itself.
constexpr bool IsWildcard(uint8_t c) {
  return c == kStar || c == kQuestion || c == kSetOpen;
}

/// The first position from `position` on that holds a wildcard, or `end`.
size_t SkipPlain(const uint8_t* pattern, size_t position, size_t end) {
  while (position < end && !IsWildcard(pattern[position])) ++position;
  return position;
}

constexpr size_t kNotFound = static_cast<size_t>(-1);

/// A run of plain characters right after a `*`: the star takes characters
/// until the whole run follows. A try that mismatches moves the star on by
/// one; a try that runs into the end of the text ends the whole match. Gives
/// where the run starts, or kNotFound when the match fails.
size_t FindPlainRun(const uint8_t* text, size_t textPosition, size_t textLength, const uint8_t* run,
                    size_t runLength) {
  for (size_t start = textPosition; start < textLength; ++start) {
    if (text[start] != run[0]) continue;
    size_t matched = 1;
    while (matched < runLength && start + matched < textLength &&
           text[start + matched] == run[matched]) {
      ++matched;
    }
    if (matched == runLength) return start;
    if (start + matched == textLength) return kNotFound;
  }
  return kNotFound;
}

/// The characters a set covers, one bit each.
struct CharacterTable {
  uint64_t words[4];

  void Clear() {
    for (uint64_t& word : words) word = 0;
  }

  void AddRange(unsigned low, unsigned high) {
    for (unsigned word = low >> 6; word <= high >> 6; ++word) {
      const unsigned from = word == low >> 6 ? low & 63 : 0;
      const unsigned to = word == high >> 6 ? high & 63 : 63;
      words[word] |= (~uint64_t{0} >> (63 - to)) & (~uint64_t{0} << from);
    }
  }
  void Invert() {
    for (uint64_t& word : words) word = ~word;
  }
  bool Covers(uint8_t ch) const { return (words[ch >> 6] >> (ch & 63)) & 1; }
};

/// Reads the set at `open` into `table` when what it covers and where it ends
/// do not depend on the text character: it closes with a `]` where a member
/// would begin, and no range has `]` as its high end (such a `]` ends the set
/// only for the characters that range covers). Then any member that covers a
/// character is followed by that same closing `]`. Gives the pattern position
/// after the set, or kNotFound for a set that must be tried character by
/// character.
size_t ReadFixedSet(const uint8_t* pattern, size_t open, size_t patternLength,
                    CharacterTable& table) {
  table.Clear();
  const SetStart start = ReadSetStart(pattern, open, patternLength);
  if (start.kind == SetKind::kAnyCharacter) {
    table.AddRange(0, 255);
    return start.members;
  }
  const bool negated = start.kind == SetKind::kNegated;
  size_t position = start.members;
  while (position < patternLength) {
    const uint8_t low = pattern[position++];
    if (low == kSetClose) {
      if (negated) table.Invert();
      return position;
    }
    uint8_t high = low;
    if (position < patternLength && pattern[position] == kRangeDash) {
      if (position + 1 == patternLength || pattern[position + 1] == kSetClose) return kNotFound;
      high = pattern[position + 1];
      position += 2;
    }
    // A range written from high to low covers its first character only.
    table.AddRange(low, high < low ? low : high);
  }
  return kNotFound;
}

/// A set right after a `*`: a failing set only moves the star on by one and
/// is tried again, so the star scans for the first character the set takes.
/// Moves `textPosition` to that character and gives the pattern position
/// after the set, or kNotFound when the whole match fails.
size_t FindSetMatch(const uint8_t* text, size_t& textPosition, size_t textLength,
                    const uint8_t* pattern, size_t open, size_t patternLength) {
  CharacterTable table;
  const size_t fixedEnd = ReadFixedSet(pattern, open, patternLength, table);
  if (fixedEnd != kNotFound) {
    while (!table.Covers(text[textPosition])) {
      if (++textPosition == textLength) return kNotFound;
    }
    return fixedEnd;
  }
  for (;;) {
    const SetResult set = MatchSet(pattern, open, patternLength, text[textPosition]);
    if (set.outcome == SetOutcome::kRunsPastEnd) return kNotFound;
    if (set.outcome == SetOutcome::kMatches) return set.end;
    if (++textPosition == textLength) return kNotFound;
  }
}

/// The working state of one match: the two positions, whether the most
/// recent `*` is pending, where the tokens after it begin, and the anchor.
struct Match {
  const uint8_t* text;
  size_t textLength;
  const uint8_t* pattern;
  size_t patternLength;
  const PatternSets* sets = nullptr;  // the sets read once, if any
  size_t patternPosition = 0;
  size_t textPosition = 0;
  bool starPending = false;
  size_t resumePoint = 0;
  size_t anchor = kNoAnchor;

  bool TextLeft() const { return textPosition < textLength; }

  /// The token after a pending `*` has matched, taking text up to `end`.
  void SettleStar(size_t end) {
    starPending = false;
    anchor = end;
  }
};

/// What a token did.
enum class Outcome : uint8_t { kMatched, kFailed, kTrue, kFalse };

/// A `*`: a final one takes whatever is left; otherwise it becomes the star
/// that is retried.
Outcome TakeStar(Match& m) {
  const size_t next = m.patternPosition + 1;
  if (next == m.patternLength) return Outcome::kTrue;
  m.patternPosition = next;
  m.starPending = true;
  m.resumePoint = next;
  m.anchor = kNoAnchor;
  return Outcome::kMatched;
}

/// A run of `?`s takes a character each while there are any, and always
/// matches. After a `*`, what the first one takes settles the anchor.
Outcome TakeQuestions(Match& m) {
  size_t runEnd = m.patternPosition + 1;
  while (runEnd < m.patternLength && m.pattern[runEnd] == kQuestion) ++runEnd;
  const size_t left = m.textLength - m.textPosition;
  if (m.starPending) m.SettleStar(m.textPosition + (left != 0));
  const size_t run = runEnd - m.patternPosition;
  m.textPosition += run < left ? run : left;
  m.patternPosition = runEnd;
  return Outcome::kMatched;
}

/// The set's outcome on `ch` from its table.
SetResult FromTable(const SetOutcomes& table, size_t open, uint8_t ch) {
  if (table.fixedTaken != 0) {
    return ((table.members[ch >> 6] >> (ch & 63)) & 1) != 0 ? Matches(open + table.fixedTaken)
                                                            : kFails;
  }
  const uint8_t taken = table.taken[ch];
  if (taken == 0) return kFails;
  if (taken == kSetRunsPastEnd) return kRunsPastEnd;
  return Matches(open + taken);
}

/// A set read once: on the current character, or after a `*` on the
/// first character it takes.
Outcome TakeSetFromTable(Match& m, const SetOutcomes& table) {
  const size_t open = m.patternPosition;
  SetResult set = FromTable(table, open, m.text[m.textPosition]);
  if (m.starPending) {
    while (set.outcome == SetOutcome::kFails) {
      if (++m.textPosition == m.textLength) return Outcome::kFalse;
      set = FromTable(table, open, m.text[m.textPosition]);
    }
    if (set.outcome == SetOutcome::kRunsPastEnd) return Outcome::kFalse;
    m.SettleStar(m.textPosition + 1);
  } else {
    if (set.outcome == SetOutcome::kRunsPastEnd) return Outcome::kFalse;
    if (set.outcome == SetOutcome::kFails) return Outcome::kFailed;
  }
  ++m.textPosition;
  m.patternPosition = set.end;
  return Outcome::kMatched;
}

/// A set, on the current text character; after a `*`, on the first
/// character it takes. A set that runs past the end fails the whole match.
Outcome TakeSet(Match& m) {
  if (m.sets != nullptr && m.sets->at[m.patternPosition] != 0)
    return TakeSetFromTable(m, m.sets->tables[m.sets->at[m.patternPosition] - 1]);
  size_t setEnd = kNotFound;
  if (m.starPending) {
    setEnd = FindSetMatch(m.text, m.textPosition, m.textLength, m.pattern, m.patternPosition,
                          m.patternLength);
    if (setEnd == kNotFound) return Outcome::kFalse;
    m.SettleStar(m.textPosition + 1);
  } else {
    const SetResult set =
        MatchSet(m.pattern, m.patternPosition, m.patternLength, m.text[m.textPosition]);
    if (set.outcome == SetOutcome::kRunsPastEnd) return Outcome::kFalse;
    if (set.outcome == SetOutcome::kFails) return Outcome::kFailed;
    setEnd = set.end;
  }
  ++m.textPosition;
  m.patternPosition = setEnd;
  return Outcome::kMatched;
}

/// A run of plain characters, compared byte for byte; after a `*`, found
/// where it first follows whole.
Outcome TakePlainRun(Match& m) {
  const size_t runEnd = SkipPlain(m.pattern, m.patternPosition + 1, m.patternLength);
  const size_t runLength = runEnd - m.patternPosition;
  if (m.starPending) {
    const size_t start = FindPlainRun(m.text, m.textPosition, m.textLength,
                                      m.pattern + m.patternPosition, runLength);
    if (start == kNotFound) return Outcome::kFalse;
    m.SettleStar(start + 1);
    m.textPosition = start + runLength;
    m.patternPosition = runEnd;
    return Outcome::kMatched;
  }
  for (; m.patternPosition < runEnd; ++m.patternPosition, ++m.textPosition) {
    if (!m.TextLeft()) return Outcome::kFalse;
    if (m.text[m.textPosition] != m.pattern[m.patternPosition]) return Outcome::kFailed;
  }
  return Outcome::kMatched;
}

/// The token at the pattern position. Every token but `*` and `?` needs a
/// character, and its failure at the end of the text is final.
Outcome TakeToken(Match& m) {
  const uint8_t token = m.pattern[m.patternPosition];
  if (token == kStar) return TakeStar(m);
  if (token == kQuestion) return TakeQuestions(m);
  if (!m.TextLeft()) return Outcome::kFalse;
  return token == kSetOpen ? TakeSet(m) : TakePlainRun(m);
}

/// A token failed with text left: the star takes everything up to the
/// anchor, and the token after it is tried again one character further on.
Outcome Retry(Match& m) {
  if (m.anchor == kNoAnchor) return Outcome::kFalse;
  m.textPosition = m.anchor;
  m.anchor = kNoAnchor;
  m.starPending = true;
  m.patternPosition = m.resumePoint;
  return Outcome::kMatched;
}

}  // namespace

namespace {

bool RunMatch(Match& m) {
  for (;;) {
    // Pattern used up: the text must be used up too; no `*` takes back the
    // rest. (This also gives the empty pattern its answer.)
    if (m.patternPosition == m.patternLength) return !m.TextLeft();
    Outcome outcome = TakeToken(m);
    if (outcome == Outcome::kFailed) outcome = Retry(m);
    if (outcome != Outcome::kMatched) return outcome == Outcome::kTrue;
  }
}

}  // namespace

bool MatchWildcard(const char* textChars, size_t textLength, const char* patternChars,
                   size_t patternLength) {
  Match m{reinterpret_cast<const uint8_t*>(textChars), textLength,
          reinterpret_cast<const uint8_t*>(patternChars), patternLength};
  return RunMatch(m);
}

bool MatchWildcard(const char* textChars, size_t textLength, const char* patternChars,
                   size_t patternLength, const PatternSets& sets) {
  Match m{reinterpret_cast<const uint8_t*>(textChars), textLength,
          reinterpret_cast<const uint8_t*>(patternChars), patternLength, &sets};
  return RunMatch(m);
}

void ReadSetOutcomes(const char* patternChars, size_t open, size_t patternLength,
                     SetOutcomes& outcomes) {
  const auto* pattern = reinterpret_cast<const uint8_t*>(patternChars);
  CharacterTable table;
  const size_t fixedEnd = ReadFixedSet(pattern, open, patternLength, table);
  if (fixedEnd != kNotFound) {
    outcomes.fixedTaken = static_cast<uint8_t>(fixedEnd - open);
    for (unsigned word = 0; word < 4; ++word) outcomes.members[word] = table.words[word];
    return;
  }
  outcomes.fixedTaken = 0;
  for (unsigned c = 0; c < 256; ++c) {
    const SetResult set = MatchSet(pattern, open, patternLength, static_cast<uint8_t>(c));
    outcomes.taken[c] = set.outcome == SetOutcome::kFails ? 0
                        : set.outcome == SetOutcome::kRunsPastEnd
                            ? kSetRunsPastEnd
                            : static_cast<uint8_t>(set.end - open);
  }
}

void ReadSetOutcomes(const char* pattern, size_t open, size_t patternLength,
                     const PatternReach& reach, SetOutcomes& outcomes) {
  if (open >= 32 || reach.setEnd[open] == 0)
    return ReadSetOutcomes(pattern, open, patternLength, outcomes);
  outcomes.fixedTaken = static_cast<uint8_t>(reach.setEnd[open] - open);
  for (unsigned word = 0; word < 4; ++word) outcomes.members[word] = reach.setMembers[open][word];
}

namespace {

// The tokens are followed from the left, each set to every end it has for
// some character it takes; a text of one such character a token (and
// nothing for each `*`) then goes the same way through the matcher, which
// tries each token first where the one before it ended. So the pattern
// matches some text exactly when the end of the pattern can be reached.
// Marks the positions reached (`reached`, patternLength + 1 of them) and,
// for the first 32, the sets among them (`sets`, bit p) with their ends
// and members (into `reach`, when not null).
void ReachTokens(const uint8_t* pattern, size_t patternLength, bool* reached, uint32_t* sets,
                 PatternReach* reach) {
  reached[0] = true;
  for (size_t position = 1; position <= patternLength; ++position) reached[position] = false;
  *sets = 0;
  for (size_t position = 0; position < patternLength; ++position) {
    if (!reached[position]) continue;
    if (pattern[position] != kSetOpen) {
      reached[position + 1] = true;
      continue;
    }
    CharacterTable table;
    const size_t fixedEnd = ReadFixedSet(pattern, position, patternLength, table);
    if (position < 32) {
      *sets |= uint32_t{1} << position;
      if (reach != nullptr) {
        reach->setEnd[position] = fixedEnd != kNotFound ? static_cast<uint8_t>(fixedEnd) : 0;
        for (unsigned word = 0; word < 4; ++word)
          reach->setMembers[position][word] = table.words[word];
      }
    }
    if (fixedEnd != kNotFound) {
      if ((table.words[0] | table.words[1] | table.words[2] | table.words[3]) != 0)
        reached[fixedEnd] = true;
      continue;
    }
    for (unsigned c = 0; c < 256; ++c) {
      const SetResult set = MatchSet(pattern, position, patternLength, static_cast<uint8_t>(c));
      if (set.outcome == SetOutcome::kMatches) reached[set.end] = true;
    }
  }
}

// A pattern of a list entry is short; a longer one is read in full only up
// to this many characters.
constexpr size_t kLongestReached = 255;

}  // namespace

bool CanMatchNothing(const char* patternChars, size_t patternLength) {
  if (patternLength > kLongestReached) return false;
  bool reached[kLongestReached + 1];
  uint32_t sets = 0;
  ReachTokens(reinterpret_cast<const uint8_t*>(patternChars), patternLength, reached, &sets,
              nullptr);
  return !reached[patternLength];
}

bool ReadPatternReach(const char* patternChars, size_t patternLength, PatternReach& reach) {
  if (patternLength > 32) return false;
  bool reached[33];
  ReachTokens(reinterpret_cast<const uint8_t*>(patternChars), patternLength, reached, &reach.sets,
              &reach);
  reach.matchesNothing = !reached[patternLength];
  return true;
}

size_t PlainHeadLength(const char* patternChars, size_t patternLength) {
  return SkipPlain(reinterpret_cast<const uint8_t*>(patternChars), 0, patternLength);
}

// Each plain token takes exactly one text character, and a match ends only
// with the pattern and the text used up together, so the plain tokens after
// the last wildcard token take the last characters of the text. That holds
// only when the tokens can be told apart without the text: a set whose end
// depends on the character it is tried on leaves the rest undetermined.
size_t PlainTailLength(const char* patternChars, size_t patternLength) {
  const auto* pattern = reinterpret_cast<const uint8_t*>(patternChars);
  size_t tailStart = 0;
  size_t position = 0;
  while (position < patternLength) {
    const uint8_t token = pattern[position];
    if (token == kSetOpen) {
      CharacterTable table;
      position = ReadFixedSet(pattern, position, patternLength, table);
      if (position == kNotFound) return 0;
      tailStart = position;
    } else if (token == kStar || token == kQuestion) {
      tailStart = ++position;
    } else {
      ++position;
    }
  }
  return patternLength - tailStart;
}

size_t ReadFixedSetMembers(const char* patternChars, size_t open, size_t patternLength,
                           uint64_t (&members)[4]) {
  CharacterTable table;
  const size_t end =
      ReadFixedSet(reinterpret_cast<const uint8_t*>(patternChars), open, patternLength, table);
  if (end == kNotFound) return 0;
  for (size_t word = 0; word < 4; ++word) members[word] = table.words[word];
  return end;
}

size_t ReadPatternToken(const char* patternChars, size_t position, size_t patternLength,
                        PatternToken& token) {
  const uint8_t c = static_cast<uint8_t>(patternChars[position]);
  token.star = c == kStar;
  token.question = c == kQuestion;
  if (c == kSetOpen)
    return ReadFixedSetMembers(patternChars, position, patternLength, token.members);
  for (uint64_t& word : token.members) word = token.question ? ~uint64_t{0} : 0;
  if (!token.star && !token.question) token.members[c >> 6] = uint64_t{1} << (c & 63);
  return position + 1;
}

}  // namespace arwalk
