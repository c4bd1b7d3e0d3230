/*
 * Splits the host arguments into words once, when a CommandTail is built, and then serves them by
 * number from that list. Environment values are instead read from the host at each call. Both
 * answers pass through CopyCut with the caller's capacity.
 */
#include "dos/host/host_environment.h"

#include <cstdlib>
#include <cstring>

#include "dos/host/host_text.h"

namespace dos {

std::vector<std::string> SplitCommandTail(const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  for (const std::string& argument : arguments) {
    // A long option is the host's own way in and a word of its own,
    // blanks and all: "--output=/srv/my lists/areas.lst" names one file.
    if (argument.starts_with("--")) {
      words.push_back(argument);
      continue;
    }
    for (std::string& word : SplitAt(argument, " \t")) {
      if (!word.empty()) words.push_back(std::move(word));
    }
  }
  return words;
}

CommandTail::CommandTail(const std::vector<std::string>& arguments)
    : words_(SplitCommandTail(arguments)) {}

uint32_t CommandTail::WordCount() const {
  return static_cast<uint32_t>(words_.size());
}

uint16_t CommandTail::Word(uint32_t index, char* buffer, uint16_t capacity) const {
  // Index 0 must be refused before the subtraction below, which would wrap. With three words, 1 to
  // 3 are valid and 3 reads words_[2].
  if (index == 0 || index > words_.size()) return 0;
  return CopyCut(words_[index - 1], buffer, capacity);
}

uint16_t EnvironmentValue(const DriveMap& drives, const char* name, char* buffer,
                          uint16_t capacity) {
  if (name == nullptr) return 0;
  const char* value = getenv(name);
  if (value == nullptr || *value == '\0') return 0;
  // Only the exact spelling "PATH" is converted; any other name gives its text unchanged.
  std::string text = strcmp(name, "PATH") == 0 ? SearchPathToDos(drives, value) : value;
  return CopyCut(text, buffer, capacity);
}

}  // namespace dos
