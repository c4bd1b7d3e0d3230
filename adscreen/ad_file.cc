// Reading an advertisement file. What it holds is a property of the whole
// file, so a first pass reads it through before anything is painted: an
// ESC [ anywhere, or a SAUCE record at its end, makes it ANSI art. For
// markup the encoding is found in a second pass: a file that is valid
// UTF-8 and holds a byte above 127 is UTF-8 (code page 437 text of box
// drawing and blocks is almost never valid UTF-8); any other is code page
// 437. The last pass gives the lines. A pipe or FIFO can be read only
// once: it is read into memory first and the passes read it there.

#include "adscreen/ad_file.h"

#include "console/cp437.h"
#include "rt/halt.h"
#include "rt/runtime.h"

namespace adscreen {
namespace {

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kEndOfText = 26;
constexpr uint32_t kByteOrderMark = 0xFEFF;
constexpr uint8_t kEscape = 0x1B;
constexpr uint16_t kPipeChunk = 16384;

// The bytes of the one pipe the run reads.
uint8_t pipedBytes[kMaxPipedBytes];

// One UTF-8 sequence at a time, byte by byte, so that a sequence may
// straddle two reads. Overlong forms, surrogates and code points past
// U+10FFFF are invalid.
struct Utf8Decoder {
  uint32_t codePoint = 0;
  uint32_t least = 0;  // the smallest code point the sequence may give
  uint8_t needed = 0;  // continuation bytes still to come
};

enum class Decoded : uint8_t { kMore, kCharacter, kInvalid };

Decoded Feed(Utf8Decoder& decoder, uint8_t byte) {
  if (decoder.needed == 0) {
    if (byte < 0x80) {
      decoder.codePoint = byte;
      return Decoded::kCharacter;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
      decoder = Utf8Decoder{byte & 0x1Fu, 0x80, 1};
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      decoder = Utf8Decoder{byte & 0x0Fu, 0x800, 2};
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      decoder = Utf8Decoder{byte & 0x07u, 0x10000, 3};
    } else {
      return Decoded::kInvalid;
    }
    return Decoded::kMore;
  }
  if ((byte & 0xC0) != 0x80) return Decoded::kInvalid;
  decoder.codePoint = (decoder.codePoint << 6) | (byte & 0x3Fu);
  if (--decoder.needed > 0) return Decoded::kMore;
  const uint32_t c = decoder.codePoint;
  if (c < decoder.least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return Decoded::kInvalid;
  return Decoded::kCharacter;
}

void StartReading(AdFile& file) {
  file.position = 0;
  file.end = 0;
  file.ended = false;
  file.status = 0;
}

// Fills the buffer from the file, or from memory for a pipe.
uint16_t ReadChunk(AdFile& file, uint16_t* done) {
  if (file.inMemory) {
    const uint32_t left = file.size - file.memoryAt;
    *done = static_cast<uint16_t>(left < kAdFileBuffer ? left : kAdFileBuffer);
    for (uint16_t i = 0; i < *done; ++i) file.buffer[i] = pipedBytes[file.memoryAt + i];
    file.memoryAt += *done;
    return 0;
  }
  const uint16_t status = rt::Dos().Read(file.handle, file.buffer, kAdFileBuffer, done);
  // Ctrl-C and a request to end are taken after each read, as after each
  // write: a file that has no end (a device) must not hold the program.
  rt::PollBreak();
  return status;
}

// The next byte as it stands, without taking it; false at the file's end.
bool PeekRawByte(AdFile& file, uint8_t* byte) {
  if (file.ended) return false;
  if (file.position == file.end) {
    uint16_t done = 0;
    const uint16_t status = ReadChunk(file, &done);
    file.position = 0;
    file.end = status == 0 ? done : 0;
    if (status != 0) file.status = status;
    if (file.end == 0) {
      file.ended = true;
      return false;
    }
  }
  *byte = file.buffer[file.position];
  return true;
}

// The next byte of the text without taking it; false at its end.
bool PeekByte(AdFile& file, uint8_t* byte) {
  if (!PeekRawByte(file, byte)) return false;
  if (*byte == kEndOfText) {
    file.ended = true;
    return false;
  }
  return true;
}

bool NextByte(AdFile& file, uint8_t* byte) {
  if (!PeekByte(file, byte)) return false;
  ++file.position;
  return true;
}

// After a CR, an LF that follows belongs to the same line end.
void SkipLineFeedAfterReturn(AdFile& file) {
  uint8_t next = 0;
  if (PeekByte(file, &next) && next == kLineFeed) ++file.position;
}

// The first pass: whether the file is UTF-8, and where its first
// character lies that code page 437 lacks, were it UTF-8.
bool ScanEncoding(AdFile& file, AdFileFault* fault, UnmappableReport report) {
  Utf8Decoder decoder;
  bool valid = true;
  bool beyondAscii = false;
  bool unmappable = false;
  bool first = true;
  bool afterReturn = false;
  uint32_t line = 1;
  uint32_t column = 0;
  uint8_t byte = 0;
  while (NextByte(file, &byte)) {
    beyondAscii = beyondAscii || byte >= 0x80;
    if (!valid) continue;
    const Decoded decoded = Feed(decoder, byte);
    if (decoded == Decoded::kInvalid) valid = false;
    if (decoded != Decoded::kCharacter) continue;
    const bool lineFeedOfCrLf = afterReturn && byte == kLineFeed;
    afterReturn = byte == kCarriageReturn;
    if (byte == kCarriageReturn || byte == kLineFeed) {
      if (!lineFeedOfCrLf) ++line;
      column = 0;
      first = false;
      continue;
    }
    ++column;
    uint8_t character = 0;
    const bool mark = first && decoder.codePoint == kByteOrderMark;
    first = false;
    if (mark || console::Cp437Of(decoder.codePoint, &character)) continue;
    if (report != nullptr) {
      report(AdFileFault{0, false, decoder.codePoint, line, column});
      continue;
    }
    if (unmappable) continue;
    unmappable = true;
    *fault = AdFileFault{0, false, decoder.codePoint, line, column};
  }
  if (file.status != 0) {
    fault->status = file.status;
    return false;
  }
  file.utf8 = valid && decoder.needed == 0 && beyondAscii;
  return !(file.utf8 && unmappable);
}

// A pipe or FIFO, read once into memory: at most kMaxPipedBytes.
bool ReadPipeIntoMemory(AdFile& file, AdFileFault* fault) {
  file.size = 0;
  for (;;) {
    const uint32_t room = kMaxPipedBytes - file.size;
    const uint16_t want = static_cast<uint16_t>(room < kPipeChunk ? room : kPipeChunk);
    // With the memory full, one byte more tells whether the pipe is done.
    uint8_t spill = 0;
    uint16_t done = 0;
    const uint16_t status =
        room == 0 ? rt::Dos().Read(file.handle, &spill, 1, &done)
                  : rt::Dos().Read(file.handle, pipedBytes + file.size, want, &done);
    rt::PollBreak();
    if (status != 0) {
      fault->status = status;
      return false;
    }
    if (done == 0) break;
    if (room == 0) {
      fault->tooLarge = true;
      return false;
    }
    file.size += done;
  }
  file.inMemory = true;
  file.memoryAt = 0;
  return true;
}

// The first pass: the file's size and last 128 bytes, and whether an
// ESC [ stands anywhere in it.
bool ScanKind(AdFile& file, bool* escapeBracket, AdFileFault* fault) {
  *escapeBracket = false;
  uint32_t size = 0;
  bool afterEscape = false;
  uint8_t byte = 0;
  while (PeekRawByte(file, &byte)) {
    ++file.position;
    *escapeBracket = *escapeBracket || (afterEscape && byte == '[');
    afterEscape = byte == kEscape;
    file.tail[size % kSauceSize] = byte;
    ++size;
  }
  if (file.status != 0) {
    fault->status = file.status;
    return false;
  }
  if (!file.inMemory) file.size = size;
  // The ring put in order: the last 128 bytes, oldest first.
  file.hasTail = size >= kSauceSize;
  if (file.hasTail) {
    uint8_t ordered[kSauceSize];
    for (size_t i = 0; i < kSauceSize; ++i) ordered[i] = file.tail[(size + i) % kSauceSize];
    for (size_t i = 0; i < kSauceSize; ++i) file.tail[i] = ordered[i];
  }
  return true;
}

bool EndsInSauce(const AdFile& file) {
  constexpr char kId[] = "SAUCE";
  if (!file.hasTail) return false;
  for (size_t i = 0; i < 5; ++i) {
    if (file.tail[i] != static_cast<uint8_t>(kId[i])) return false;
  }
  return true;
}

// The next character of the line in code page 437; false at a line end
// or the end of the text.
bool NextCharacter(AdFile& file, uint8_t* character, bool* lineEnded) {
  uint8_t byte = 0;
  if (!NextByte(file, &byte)) return false;
  if (byte == kCarriageReturn || byte == kLineFeed) {
    if (byte == kCarriageReturn) SkipLineFeedAfterReturn(file);
    *lineEnded = true;
    return false;
  }
  if (!file.utf8) {
    *character = byte;
    return true;
  }
  Utf8Decoder decoder;
  Decoded decoded = Feed(decoder, byte);
  while (decoded == Decoded::kMore && NextByte(file, &byte)) decoded = Feed(decoder, byte);
  // The first pass found every character valid and in the code page.
  if (decoded != Decoded::kCharacter || !console::Cp437Of(decoder.codePoint, character)) {
    *character = '?';
  }
  return true;
}

}  // namespace

bool OpenAdFile(const rt::String255& name, AdFile& file, AdFileFault* fault, ReadAs readAs,
                UnmappableReport unmappable) {
  char path[rt::String255::kCapacity + 1];
  for (size_t i = 0; i < name.Length(); ++i) path[i] = name[i];
  path[name.Length()] = '\0';
  *fault = AdFileFault{};
  file = AdFile{};
  const uint16_t status = rt::Dos().Open(path, dos::kReadOnlyDenyNone, &file.handle);
  if (status != 0) {
    fault->status = status;
    return false;
  }
  file.open = true;
  bool device = false;
  bool readable = rt::Dos().IsDevice(file.handle, &device) == 0;
  if (readable && device && kPipesReadIntoMemory) readable = ReadPipeIntoMemory(file, fault);
  StartReading(file);
  bool escapeBracket = false;
  readable = readable && ScanKind(file, &escapeBracket, fault);
  if (readable) {
    const bool art = readAs == ReadAs::kArt ||
                     (readAs == ReadAs::kBytesSay && (escapeBracket || EndsInSauce(file)));
    file.kind = art ? AdKind::kArt : AdKind::kMarkup;
    readable = RewindAdFile(file);
    if (!readable) fault->status = file.status;
  }
  if (readable && file.kind == AdKind::kMarkup) {
    readable = ScanEncoding(file, fault, nullptr);
    // A UTF-8 file with characters code page 437 lacks, for a caller that
    // hears of each: only now is it known that the file is UTF-8, so a
    // pass of its own reports them.
    const bool report = !readable && unmappable != nullptr && fault->status == 0;
    if (report && RewindAdFile(file)) readable = ScanEncoding(file, fault, unmappable);
    if (readable) {
      readable = RewindAdFile(file);
      if (!readable) fault->status = file.status;
    }
  }
  if (!readable) {
    CloseAdFile(file);
    return false;
  }
  if (file.kind == AdKind::kArt) return true;
  uint8_t first = 0;
  if (file.utf8 && PeekByte(file, &first) && first == 0xEF) {
    // A byte-order mark: EF BB BF, which the first pass found valid.
    file.position += 3;
  }
  return true;
}

bool ReadAdLine(AdFile& file, rt::String255* line, uint32_t* fullLength) {
  line->Clear();
  *fullLength = 0;
  uint8_t character = 0;
  bool lineEnded = false;
  while (NextCharacter(file, &character, &lineEnded)) {
    if (line->Length() < rt::String255::kCapacity) line->Append(static_cast<char>(character));
    ++*fullLength;
  }
  return file.status == 0 && (lineEnded || *fullLength > 0);
}

bool ReadAdByte(AdFile& file, uint8_t* byte) {
  if (!PeekRawByte(file, byte)) return false;
  ++file.position;
  return true;
}

bool RewindAdFile(AdFile& file) {
  StartReading(file);
  if (file.inMemory) {
    file.memoryAt = 0;
    return true;
  }
  uint32_t start = 0;
  file.status = rt::Dos().Seek(file.handle, 0, dos::kFromStart, &start);
  return file.status == 0;
}

bool ReadAdBytesAt(AdFile& file, uint32_t offset, uint8_t* to, uint16_t count) {
  if (offset > file.size || file.size - offset < count) return false;
  bool read = true;
  if (file.inMemory) {
    for (uint16_t i = 0; i < count; ++i) to[i] = pipedBytes[offset + i];
  } else {
    uint32_t at = 0;
    uint16_t done = 0;
    read = rt::Dos().Seek(file.handle, static_cast<int32_t>(offset), dos::kFromStart, &at) == 0 &&
           rt::Dos().Read(file.handle, to, count, &done) == 0 && done == count;
  }
  return RewindAdFile(file) && read;
}

void CloseAdFile(AdFile& file) {
  if (!file.open) return;
  file.open = false;
  (void)rt::Dos().Close(file.handle);  // read only: nothing to lose
}

size_t DecodeUtf8(const char* bytes, size_t available, uint32_t* codePoint) {
  Utf8Decoder decoder;
  for (size_t i = 0; i < available; ++i) {
    const Decoded decoded = Feed(decoder, static_cast<uint8_t>(bytes[i]));
    if (decoded == Decoded::kInvalid) return 0;
    if (decoded == Decoded::kCharacter) {
      *codePoint = decoder.codePoint;
      return i + 1;
    }
  }
  return 0;
}

const char* StatusText(uint16_t status) {
  const char* text = dos::StatusText(status);
  return *text != '\0' ? text : "cannot be read";
}

}  // namespace adscreen
