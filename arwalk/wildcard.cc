#include "arwalk/wildcard.h"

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

bool SameBytes(const uint8_t* a, const uint8_t* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

/// The rest of the pattern after its last `*` is the plain text `tail` (at
/// least one character). The star takes characters up to the first place
/// where the whole tail follows, and the text must end right there: a partial
/// tail that runs into the end of the text fails, and a tail that matches
/// earlier leaves text over. So the text must end with the tail, and the tail
/// may not occur whole any earlier.
bool MatchPlainTail(const uint8_t* text, size_t textPosition, size_t textLength,
                    const uint8_t* tail, size_t tailLength) {
  if (textLength - textPosition < tailLength) return false;
  const size_t last = textLength - tailLength;
  if (!SameBytes(text + last, tail, tailLength)) return false;
  for (size_t start = textPosition; start < last; ++start) {
    if (text[start] == tail[0] && SameBytes(text + start + 1, tail + 1, tailLength - 1)) {
      return false;
    }
  }
  return true;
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

}  // namespace

bool MatchWildcard(const char* textChars, size_t textLength, const char* patternChars,
                   size_t patternLength) {
  const auto* text = reinterpret_cast<const uint8_t*>(textChars);
  const auto* pattern = reinterpret_cast<const uint8_t*>(patternChars);

  // Plain characters before the first wildcard match byte for byte; a
  // mismatch there has no star to retry.
  size_t patternPosition = 0;
  for (; patternPosition < patternLength; ++patternPosition) {
    const uint8_t c = pattern[patternPosition];
    if (IsWildcard(c)) break;
    if (patternPosition == textLength || text[patternPosition] != c) return false;
  }
  size_t textPosition = patternPosition;
  bool starPending = false;
  size_t resumePoint = 0;
  size_t anchor = kNoAnchor;

  for (;;) {
    // Pattern used up: the text must be used up too; no `*` takes back the rest.
    // (This also gives the empty pattern its answer.)
    if (patternPosition == patternLength) return textPosition == textLength;

    const uint8_t token = pattern[patternPosition];

    if (token == kStar) {
      // A `*`: a final one takes whatever is left; otherwise it becomes the
      // star that is retried. Plain text after the last star is settled at once.
      const size_t next = patternPosition + 1;
      if (next == patternLength) return true;
      if (SkipPlain(pattern, next, patternLength) == patternLength) {
        return MatchPlainTail(text, textPosition, textLength, pattern + next, patternLength - next);
      }
      patternPosition = next;
      starPending = true;
      resumePoint = next;
      anchor = kNoAnchor;
      continue;
    }

    if (token == kQuestion) {
      // A run of `?`s takes a character each while there are any, and always
      // matches. After a `*`, what the first one takes settles the anchor.
      size_t runEnd = patternPosition + 1;
      while (runEnd < patternLength && pattern[runEnd] == kQuestion) ++runEnd;
      const size_t left = textLength - textPosition;
      if (starPending) {
        starPending = false;
        anchor = textPosition + (left != 0);
      }
      const size_t run = runEnd - patternPosition;
      textPosition += run < left ? run : left;
      patternPosition = runEnd;
      continue;
    }

    // Every other token needs a character; a failure at the end of the text
    // is final.
    if (textPosition == textLength) return false;

    if (token == kSetOpen) {
      size_t setEnd = kNotFound;
      if (starPending) {
        setEnd =
            FindSetMatch(text, textPosition, textLength, pattern, patternPosition, patternLength);
        if (setEnd == kNotFound) return false;
        starPending = false;
        anchor = textPosition + 1;
      } else {
        SetResult set = MatchSet(pattern, patternPosition, patternLength, text[textPosition]);
        if (set.outcome == SetOutcome::kRunsPastEnd) return false;
        if (set.outcome == SetOutcome::kMatches) setEnd = set.end;
      }
      if (setEnd != kNotFound) {
        ++textPosition;
        patternPosition = setEnd;
        continue;
      }
    } else {
      const size_t runEnd = SkipPlain(pattern, patternPosition + 1, patternLength);
      if (starPending) {
        // Plain characters after a `*`: the star takes characters up to the
        // first place where the whole run follows.
        const size_t start = FindPlainRun(text, textPosition, textLength, pattern + patternPosition,
                                          runEnd - patternPosition);
        if (start == kNotFound) return false;
        starPending = false;
        anchor = start + 1;
        textPosition = start + (runEnd - patternPosition);
        patternPosition = runEnd;
        continue;
      }
      // Plain characters compare byte for byte.
      while (patternPosition < runEnd) {
        if (textPosition == textLength) return false;
        if (text[textPosition] != pattern[patternPosition]) break;
        ++textPosition;
        ++patternPosition;
      }
      if (patternPosition == runEnd) continue;
    }

    // A token failed with text left. The star takes everything up to the
    // anchor, and the token after it is tried again one character further on.
    if (anchor == kNoAnchor) return false;
    textPosition = anchor;
    anchor = kNoAnchor;
    starPending = true;
    patternPosition = resumePoint;
  }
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

}  // namespace arwalk
