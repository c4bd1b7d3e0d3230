// A second, deliberately plain implementation of the wildcard matcher, for
// the tests and the fuzz target only. It walks the matching steps one for one,
// each step a case of its own, with no shortcuts: where arwalk::MatchWildcard
// retries a pending star in place, this model goes round the steps again.
// The two must agree on every pair of strings.
#pragma once

#include <cstddef>
#include <cstdint>

namespace arwalk_test {

enum class ModelSetOutcome { kMatches, kFails, kRunsPastEnd };

struct ModelSetResult {
  ModelSetOutcome outcome;
  size_t closePosition;  // position of the `]` that ends the set, when it matches
};

/// The set procedure: the set whose `[` is at `open`, tried on `ch`.
inline ModelSetResult ModelMatchSet(const uint8_t* pattern, size_t patternLength, size_t open,
                                    uint8_t ch) {
  size_t position = open + 1;
  // "[?]" is the any-character set; it matches and ends at its `]`.
  if (position + 1 < patternLength && pattern[position] == '?' && pattern[position + 1] == ']') {
    return {ModelSetOutcome::kMatches, position + 1};
  }
  // A `!` right after the `[` negates the set.
  bool negated = false;
  if (position < patternLength && pattern[position] == '!') {
    negated = true;
    position = position + 1;
  }
  // Read the members.
  size_t lastRead;
  for (;;) {
    // Pattern used up inside the set.
    if (position >= patternLength) return {ModelSetOutcome::kRunsPastEnd, 0};
    // The next character; a `]` ends the set with no member covering ch.
    uint8_t c = pattern[position];
    lastRead = position;
    position = position + 1;
    if (c == ']') {
      if (negated) return {ModelSetOutcome::kMatches, lastRead};
      return {ModelSetOutcome::kFails, 0};
    }
    // A member equal to ch.
    if (ch == c) break;
    // A range: its high end is whatever character follows the `-`.
    if (position < patternLength && pattern[position] == '-') {
      position = position + 1;
      if (position >= patternLength) return {ModelSetOutcome::kRunsPastEnd, 0};
      uint8_t h = pattern[position];
      lastRead = position;
      position = position + 1;
      if (c <= ch && ch <= h) break;
      continue;
    }
    // A single member that does not cover ch: read on.
  }
  // A member covers ch: a negated set fails; a plain set ends at the `]`
  // read last (a range's high end) or else at the next `]`.
  if (negated) return {ModelSetOutcome::kFails, 0};
  if (pattern[lastRead] == ']') return {ModelSetOutcome::kMatches, lastRead};
  while (position < patternLength) {
    if (pattern[position] == ']') return {ModelSetOutcome::kMatches, position};
    position = position + 1;
  }
  return {ModelSetOutcome::kRunsPastEnd, 0};
}

/// The matching steps, given text and pattern as byte strings.
inline bool ModelMatchWildcard(const uint8_t* text, size_t textLength, const uint8_t* pattern,
                               size_t patternLength) {
  enum class Step { kCheckEnd, kTakeToken, kTokenMatched, kTokenFailed };

  // The empty pattern.
  if (patternLength == 0) return textLength == 0;

  // Start.
  size_t patternPosition = 0;
  size_t textPosition = 0;
  bool starPending = false;
  size_t resumePoint = 0;
  bool haveAnchor = false;
  size_t anchor = 0;

  size_t tokenLength = 0;  // pattern characters of the token that matched (kTokenMatched)
  Step step = Step::kCheckEnd;
  for (;;) {
    switch (step) {
      case Step::kCheckEnd:
        if (patternPosition == patternLength) return textPosition == textLength;
        step = Step::kTakeToken;
        break;

      case Step::kTakeToken: {
        uint8_t token = pattern[patternPosition];
        // A star.
        if (token == '*') {
          patternPosition = patternPosition + 1;
          if (patternPosition == patternLength) return true;
          starPending = true;
          resumePoint = patternPosition;
          haveAnchor = false;
          step = Step::kCheckEnd;
          break;
        }
        // A question mark.
        if (token == '?') {
          if (textPosition < textLength) textPosition = textPosition + 1;
          tokenLength = 1;
          step = Step::kTokenMatched;
          break;
        }
        // Every other token needs a text character.
        if (textPosition == textLength) {
          step = Step::kTokenFailed;
          break;
        }
        // A set.
        if (token == '[') {
          ModelSetResult set =
              ModelMatchSet(pattern, patternLength, patternPosition, text[textPosition]);
          if (set.outcome == ModelSetOutcome::kRunsPastEnd) return false;
          if (set.outcome == ModelSetOutcome::kMatches) {
            textPosition = textPosition + 1;
            tokenLength = set.closePosition + 1 - patternPosition;
            step = Step::kTokenMatched;
          } else {
            step = Step::kTokenFailed;
          }
          break;
        }
        // A plain character.
        if (token == text[textPosition]) {
          textPosition = textPosition + 1;
          tokenLength = 1;
          step = Step::kTokenMatched;
        } else {
          step = Step::kTokenFailed;
        }
        break;
      }

      case Step::kTokenMatched:
        if (starPending) {
          starPending = false;
          haveAnchor = true;
          anchor = textPosition;
        }
        patternPosition = patternPosition + tokenLength;
        step = Step::kCheckEnd;
        break;

      case Step::kTokenFailed:
        // Failed at the end of the text.
        if (textPosition == textLength) return false;
        // The pending star takes one more character.
        if (starPending) {
          textPosition = textPosition + 1;
          if (textPosition == textLength) return false;
          patternPosition = resumePoint;
          step = Step::kTakeToken;
          break;
        }
        // The star takes up to the anchor; the token after it is tried again.
        if (haveAnchor) {
          textPosition = anchor;
          haveAnchor = false;
          starPending = true;
          patternPosition = resumePoint;
          step = Step::kTakeToken;
          break;
        }
        // Nothing to retry.
        return false;
    }
  }
}

/// The same for char strings.
inline bool ModelMatchWildcard(const char* text, size_t textLength, const char* pattern,
                               size_t patternLength) {
  return ModelMatchWildcard(reinterpret_cast<const uint8_t*>(text), textLength,
                            reinterpret_cast<const uint8_t*>(pattern), patternLength);
}

}  // namespace arwalk_test
