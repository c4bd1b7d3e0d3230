// The floor of a whole run of the lister without lists: a plain program
// that does only what such a run must do. It reads FAREAS.DAT 256 KiB at a
// time into one buffer, takes the Directory of each 411-byte record (its
// length byte at offset 59, its characters after it) and writes the lines,
// each ended by CR LF, in blocks of 64 KiB to the output file.
//
//   stream_floor FAREAS.DAT OUTPUT
//
// Exits 0 when every byte was read and written, 1 otherwise. Plain C in a
// C++ file, with no dependency, linked as the programs are.
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <cstddef>

enum { kRecordSize = 411, kDirectoryOffset = 59 };
enum { kReadSize = 256 * 1024, kWriteSize = 64 * 1024, kLongestLine = 255 + 2 };

static unsigned char input[kReadSize];
static unsigned char output[kWriteSize];

static bool WriteAll(int fd, const unsigned char* bytes, size_t count) {
  while (count > 0) {
    ssize_t wrote = write(fd, bytes, count);
    if (wrote <= 0) return false;
    bytes += wrote;
    count -= static_cast<size_t>(wrote);
  }
  return true;
}

int main(int argc, char** argv) {
  if (argc != 3) return 1;
  int in = open(argv[1], O_RDONLY);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (in < 0 || out < 0) return 1;
  size_t kept = 0;  // part of a record left from the last read
  size_t used = 0;
  for (;;) {
    ssize_t got = read(in, input + kept, kReadSize - kept);
    if (got < 0) return 1;
    if (got == 0) break;
    size_t end = kept + static_cast<size_t>(got);
    size_t at = 0;
    for (; end - at >= kRecordSize; at += kRecordSize) {
      const unsigned char* directory = input + at + kDirectoryOffset;
      if (used > kWriteSize - kLongestLine) {
        if (!WriteAll(out, output, used)) return 1;
        used = 0;
      }
      memcpy(output + used, directory + 1, directory[0]);
      used += directory[0];
      output[used++] = '\r';
      output[used++] = '\n';
    }
    kept = end - at;
    memmove(input, input + at, kept);
  }
  if (!WriteAll(out, output, used)) return 1;
  return close(out) == 0 && close(in) == 0 ? 0 : 1;
}
