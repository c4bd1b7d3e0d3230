/*
 * Fills RunSettings from the command line in one pass, then checks the rules that tie options to
 * each other. The pass stores values as it meets them and notes in local flags what was given;
 * rules about combinations wait until it is over, so the words may come in any order. The first
 * fault ends the parsing with a fixed message, and the settings may then be half filled: they are
 * complete only after nullptr.
 */
#include "adscreen/command_line.h"

namespace adscreen {
namespace {

// The loop stops where the shorter text ends, and the last comparison holds only if both end
// there: "--ans" against "--answer" compares the final zero with 'w' and fails.
bool Equal(const char* word, const char* text) {
  size_t i = 0;
  for (; word[i] != '\0' && text[i] != '\0'; ++i) {
    if (word[i] != text[i]) return false;
  }
  return word[i] == text[i];
}

// The value of `word` when it is `prefix` followed by the value.
const char* ValueAfter(const char* word, const char* prefix) {
  // A word shorter than the prefix fails at its closing zero, so nothing past it is read.
  // "--title=" alone gives an empty value, not nullptr; the result points into `word`.
  size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (word[i] != prefix[i]) return nullptr;
  }
  return word + i;
}

// A lone "-" or "-x" is no option and is taken as a file name.
bool IsOption(const char* word) {
  return word[0] == '-' && word[1] == '-';
}

// Takes one field of the SAUCE record; false when it was given already.
bool TakeField(const char* value, rt::String255* field, bool* given) {
  // A repeated option leaves the first value as it was. An empty value counts as given too.
  if (*given) return false;
  *given = true;
  field->Assign(value, rt::TextLength(value));
  return true;
}

// The same mode twice is refused as well, not only two different ones.
bool SetMode(RunMode mode, RunSettings* settings, bool* modeGiven) {
  if (*modeGiven) return false;
  *modeGiven = true;
  settings->mode = mode;
  return true;
}

// SECONDS of --wait=: decimal digits, 0 to kLongestWaitSeconds.
bool TakeWait(const char* value, int32_t* seconds) {
  if (value[0] == '\0') return false;
  int32_t number = 0;
  for (size_t i = 0; value[i] != '\0'; ++i) {
    if (value[i] < '0' || value[i] > '9') return false;
    number = number * 10 + (value[i] - '0');
    // Tested after each digit, so the number never passes 864009 (86400 * 10 + 9) and cannot
    // overflow however many digits follow.
    if (number > kLongestWaitSeconds) return false;
  }
  *seconds = number;
  return true;
}

}  // namespace

// Settings whose options are not given are left alone, so the caller passes them with their
// defaults; the checks after the loop read the mode and the file name from there.
const char* ParseCommandLine(int count, const char* const* words, RunSettings* settings) {
  bool modeGiven = false;
  bool fileGiven = false;
  bool glyphsGiven = false;
  bool titleGiven = false;
  bool authorGiven = false;
  bool groupGiven = false;
  bool fieldGiven = false;
  bool readGiven = false;
  bool doorGiven = false;
  bool waitGiven = false;
  for (int i = 0; i < count; ++i) {
    const char* word = words[i];
    const char* value = nullptr;
    if (Equal(word, "--check")) {
      if (!SetMode(RunMode::kCheck, settings, &modeGiven))
        return "one of --check, --markup and --ans at most";
    } else if (Equal(word, "--markup")) {
      if (!SetMode(RunMode::kMarkup, settings, &modeGiven))
        return "one of --check, --markup and --ans at most";
    } else if (Equal(word, "--ans")) {
      if (!SetMode(RunMode::kAns, settings, &modeGiven))
        return "one of --check, --markup and --ans at most";
    } else if (Equal(word, "--door")) {
      if (doorGiven) return "--door given twice";
      doorGiven = true;
    } else if ((value = ValueAfter(word, "--wait=")) != nullptr) {
      if (waitGiven) return "--wait= given twice";
      waitGiven = true;
      if (!TakeWait(value, &settings->waitSeconds))
        return "--wait= takes a whole number of seconds from 0 to 86400";
    } else if (Equal(word, "--cp437") || Equal(word, "--utf8")) {
      // One flag serves both options, so a repeated --utf8 gets this message too.
      if (glyphsGiven) return "one of --cp437 and --utf8 at most";
      glyphsGiven = true;
      settings->glyphs = Equal(word, "--cp437") ? GlyphChoice::kCp437 : GlyphChoice::kUtf8;
    } else if ((value = ValueAfter(word, "--read=")) != nullptr) {
      if (readGiven) return "--read= given twice";
      readGiven = true;
      if (Equal(value, "ans")) {
        settings->readAs = ReadAs::kArt;
      } else if (Equal(value, "markup")) {
        settings->readAs = ReadAs::kMarkup;
      } else {
        return "--read= takes ans or markup";
      }
    } else if ((value = ValueAfter(word, "--title=")) != nullptr) {
      if (!TakeField(value, &settings->title, &titleGiven)) return "--title= given twice";
      fieldGiven = true;
    } else if ((value = ValueAfter(word, "--author=")) != nullptr) {
      if (!TakeField(value, &settings->author, &authorGiven)) return "--author= given twice";
      fieldGiven = true;
    } else if ((value = ValueAfter(word, "--group=")) != nullptr) {
      if (!TakeField(value, &settings->group, &groupGiven)) return "--group= given twice";
      fieldGiven = true;
    } else if (IsOption(word)) {
      // Must come after the known options, which also begin with two hyphens, and before the file
      // name, or a mistyped option would be taken for a file.
      return "unknown option (see adscreen --help)";
    } else {
      if (fileGiven) return "one advertisement file at most";
      if (word[0] == '\0') return "the file name is empty";
      // Refused rather than cut, since a shortened name could be that of another file.
      if (rt::TextLength(word) > rt::String255::kCapacity)
        return "the file name is longer than 255 characters";
      fileGiven = true;
      settings->fileName.Assign(word, rt::TextLength(word));
    }
  }
  // --door keeps a flag of its own instead of using SetMode, so a clash with another mode gets its
  // own message whichever came first.
  if (doorGiven) {
    if (modeGiven) return "--door goes with none of --check, --markup and --ans";
    settings->mode = RunMode::kDoor;
    // Standard input holds the caller's keys, not an advertisement.
    if (settings->fileName == rt::MakeCounted("-"))
      return "--door reads the caller's keys from standard input: - is no file for it";
  }
  if (waitGiven && !doorGiven) return "--wait= goes with --door";
  // "-" counts as a file here, as the loop notes it like any other name.
  if (settings->mode == RunMode::kCheck && !fileGiven) return "--check needs a file";
  if (settings->mode == RunMode::kMarkup && fileGiven) return "--markup takes no file";
  // With the check above, this also keeps --read= from going with --markup, with or without a
  // file.
  if (readGiven && !fileGiven) return "--read= goes with a file";
  // Passed on beside the texts, because an empty title that was given differs from none.
  settings->titleGiven = titleGiven;
  settings->authorGiven = authorGiven;
  settings->groupGiven = groupGiven;
  if (fieldGiven && settings->mode != RunMode::kAns)
    return "--title=, --author= and --group= go with --ans";
  return nullptr;
}

}  // namespace adscreen
