// The wildcard matcher of the include and exclude lists: decides whether a
// list entry, read as a pattern, matches an area's MatchName as a whole.
//
// The pattern language: `*` takes any run of text characters; `?` takes one
// character, or nothing when the text is used up; `[?]` takes any one
// character but needs one; `[...]` and `[!...]` take one character that a
// member covers (or, negated, that no member covers), a member being a
// single character or a range `c-h` in unsigned byte order. Every other
// character, `]`, `-` and `!` included, stands for itself. Bytes are compared
// as values 0 to 255, with no case folding.
//
// This is not a shell glob. The pattern is read token by token from the
// left. Only the most recent `*` is ever retried: while the token after it
// has not matched, the `*` takes one more text character and that token is
// tried again; once the token has matched, a later failure moves the `*`'s
// share of the text to just past what that token took (the anchor) and
// starts again from the token. A pattern that is used up with text left over
// fails at once, without handing the rest back to a `*`: `*A` matches `BA`
// but not `AA`, `*[0-9]` matches `DISK1` but not `DISK12`, and `A?` matches
// `A`. A set that runs past the end of the pattern fails the whole match at
// once, whatever a `*` before it might still take.
//
// Each retry starts the tokens after the `*` at least one text character
// further on, so the work grows at most with the product of the two lengths.
// The state is a few scalars (pattern and text position, whether the star is
// pending, its resume point and the anchor) and, for speed, a 256-bit table
// of the set that follows the star when that set is the same for every
// character: no allocation, no recursion, nothing kept between calls, and
// neither string is read beyond its length.
//
// The loop takes whole runs at a time where that gives the same answer as
// token by token: plain characters are compared as a run, and a star
// followed by a plain run or a set scans the text for where the run or set
// first matches. Which entries are worth trying on a name at all is the
// list index's business (arwalk/lists/filter_index.h), not the matcher's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rt/counted_string.h"

namespace arwalk {

/// True when `pattern` matches the whole of `text`. Never fails: every pair
/// of byte strings, malformed patterns included, gives true or false.
bool MatchWildcard(const char* text, size_t textLength, const char* pattern, size_t patternLength);

/// The same for counted strings: the area's MatchName and a list entry.
template <size_t N, size_t M>
inline bool MatchWildcard(const rt::CountedString<N>& text, const rt::CountedString<M>& pattern) {
  return MatchWildcard(text.Data(), text.Length(), pattern.Data(), pattern.Length());
}

/// True when `pattern` matches no text at all: every way through its
/// tokens meets a set that takes no character, because it runs past the
/// end of the pattern whatever the character (a `[` with no `]` after it,
/// as in the typo `[A-Z`), or fails on every one (`[]`). `[A-]` and
/// `[A-]B]` are not such sets: a `]` that is the high end of a range
/// closes them for the characters that range covers.
bool CanMatchNothing(const char* pattern, size_t patternLength);

/// A set of a pattern read once: what trying it on each character gives.
/// A set whose end is the same for every character keeps its members and
/// the number of pattern characters it takes, `[` and `]` included
/// (`fixedTaken`); any other keeps, for each character, 0 when the set
/// fails, kSetRunsPastEnd when it runs past the end of the pattern (which
/// fails the whole match), or the number of characters it takes, which
/// can differ from one character to another (`[A-]B]`).
struct SetOutcomes {
  uint8_t fixedTaken;  // 0: read `taken`
  uint64_t members[4];
  uint8_t taken[256];
};

inline constexpr uint8_t kSetRunsPastEnd = 0xFF;

/// Reads the set whose `[` is at `open` (`open` below `patternLength`,
/// and the set no longer than 254 characters) into `outcomes`.
void ReadSetOutcomes(const char* pattern, size_t open, size_t patternLength, SetOutcomes& outcomes);

/// The sets of a pattern as read once: for a set that begins at position
/// p, `tables[at[p] - 1]` (at[p] 0: read from the pattern as it comes).
struct PatternSets {
  const SetOutcomes* tables;
  const uint16_t* at;  // one for each position of the pattern
};

/// MatchWildcard, the pattern's sets taken from `sets` where it has them:
/// the same answer, without reading a set again on each call.
bool MatchWildcard(const char* text, size_t textLength, const char* pattern, size_t patternLength,
                   const PatternSets& sets);

/// The ways through a pattern of up to 32 characters, as read once: the
/// positions at which a set begins a token on some way (bit p for
/// position p: the sets MatchWildcard can ever try), where each of them
/// ends when that is the same for every character (the position after its
/// `]`; 0 when it depends on the character) and which characters it then
/// takes, and whether the pattern can match nothing (CanMatchNothing).
struct PatternReach {
  bool matchesNothing;
  uint32_t sets;
  uint8_t setEnd[32];
  uint64_t setMembers[32][4];  // of such a set of the same end for every character
};

/// Reads `reach` for `pattern`; false, and nothing read, for a pattern
/// longer than 32 characters.
bool ReadPatternReach(const char* pattern, size_t patternLength, PatternReach& reach);

/// ReadSetOutcomes for the set at `open` of the pattern `reach` was read
/// from, without reading a set of the same end for every character again.
void ReadSetOutcomes(const char* pattern, size_t open, size_t patternLength,
                     const PatternReach& reach, SetOutcomes& outcomes);

/// The number of plain characters that begin `pattern`, before its first
/// `*`, `?` or `[`. Every text the pattern matches begins with them.
size_t PlainHeadLength(const char* pattern, size_t patternLength);

/// The number of plain characters that end `pattern` after its last
/// wildcard token. Every text the pattern matches ends with them. 0 when
/// the pattern ends in a wildcard token, or when a set whose end depends on
/// the character it is tried on leaves the tokens before the end open.
size_t PlainTailLength(const char* pattern, size_t patternLength);

/// The set whose `[` is at `open`, when what it covers and where it ends do
/// not depend on the text character: sets `members` (bit c of word c / 64)
/// to the characters it takes and gives the position after its `]`. 0 for
/// a set that can only be read character by character, or that runs past
/// the end of the pattern.
size_t ReadFixedSetMembers(const char* pattern, size_t open, size_t patternLength,
                           uint64_t (&members)[4]);

/// A token of a pattern whose sets read alike whatever character they are
/// tried on: a `*`, a `?`, or a character or set, with the characters it
/// takes (`?` every one; `*` none).
struct PatternToken {
  bool star;
  bool question;
  uint64_t members[4];
};

/// Reads the token at `position` into `token`: gives the position after
/// it, or 0 for a set that can only be read character by character or
/// that runs past the end of the pattern.
size_t ReadPatternToken(const char* pattern, size_t position, size_t patternLength,
                        PatternToken& token);

}  // namespace arwalk
