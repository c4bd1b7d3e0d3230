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

/// No anchor: the token after the most recent `*` has not matched yet.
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

/// Tries the set whose `[` is at `open` on the text character `ch`. Where the
/// set ends can depend on `ch`: a `]` that is the high end of a range ends the
/// set only when that range covers `ch`.
SetResult MatchSet(const uint8_t* pattern, size_t open, size_t patternLength, uint8_t ch) {
  size_t position = open + 1;
  // "[?]" is the any-character set.
  if (position + 1 < patternLength && pattern[position] == kQuestion &&
      pattern[position + 1] == kSetClose) {
    return Matches(position + 2);
  }
  const bool negated = position < patternLength && pattern[position] == kSetNegate;
  if (negated) ++position;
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

}  // namespace

bool MatchWildcard(const char* textChars, size_t textLength, const char* patternChars,
                   size_t patternLength) {
  const auto* text = reinterpret_cast<const uint8_t*>(textChars);
  const auto* pattern = reinterpret_cast<const uint8_t*>(patternChars);

  size_t patternPosition = 0;
  size_t textPosition = 0;
  bool starPending = false;
  size_t resumePoint = 0;
  size_t anchor = kNoAnchor;

  for (;;) {
    // Pattern used up: the text must be used up too; no `*` takes back the rest.
    // (This also gives the empty pattern its answer.)
    if (patternPosition == patternLength) return textPosition == textLength;

    const uint8_t token = pattern[patternPosition];
    size_t tokenEnd = patternPosition + 1;
    bool matched;

    if (token == kStar) {
      // A `*`: a final one takes whatever is left; otherwise it becomes the
      // star that is retried.
      if (tokenEnd == patternLength) return true;
      patternPosition = tokenEnd;
      starPending = true;
      resumePoint = patternPosition;
      anchor = kNoAnchor;
      continue;
    }
    if (token == kQuestion) {
      // A `?` takes a character when there is one, and matches either way.
      if (textPosition < textLength) ++textPosition;
      matched = true;
    } else if (textPosition == textLength) {
      // Every other token needs a character; a failure at the end of the text
      // is final.
      return false;
    } else if (token == kSetOpen) {
      // A set. While the star is pending, a failure would only move the star
      // on by one character and try the set again, so that happens here.
      SetResult set;
      for (;;) {
        set = MatchSet(pattern, patternPosition, patternLength, text[textPosition]);
        if (set.outcome != SetOutcome::kFails || !starPending) break;
        if (++textPosition == textLength) return false;
      }
      if (set.outcome == SetOutcome::kRunsPastEnd) return false;
      matched = set.outcome == SetOutcome::kMatches;
      if (matched) {
        ++textPosition;
        tokenEnd = set.end;
      }
    } else if (starPending) {
      // A plain character right after a `*`: the star takes characters up to
      // the first one equal to it.
      while (text[textPosition] != token) {
        if (++textPosition == textLength) return false;
      }
      ++textPosition;
      matched = true;
    } else {
      // A plain character.
      matched = text[textPosition] == token;
      if (matched) ++textPosition;
    }

    if (matched) {
      // The token after the `*` has matched: the star's share is settled for
      // now, and a later failure resumes just past what this token took.
      if (starPending) {
        starPending = false;
        anchor = textPosition;
      }
      patternPosition = tokenEnd;
      continue;
    }

    // The token failed with text left. (A failure while the star is pending
    // was already retried in place above, so the star here is settled.)
    if (anchor != kNoAnchor) {
      // The star takes everything up to the anchor; the token after it is
      // tried again one character further on.
      textPosition = anchor;
      anchor = kNoAnchor;
      starPending = true;
      patternPosition = resumePoint;
    } else {
      // No star to retry.
      return false;
    }
  }
}

}  // namespace arwalk
