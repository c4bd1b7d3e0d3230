// The .ANS file is made from the screen model, not from the markup, so
// that it holds exactly the cells the program paints: the rows are painted
// into a model 80 columns wide that shows nothing, then read out row by
// row. ansilove and the boards' viewers wrap at column 80 themselves, so
// a row with its last column written gets no line end of its own (one
// would leave a blank row); every other row ends with CR LF, its trailing
// blanks in 07 left out. The colours are sent as the classic .ANS files
// send them: 1 for a bright foreground, 5 for the blink bit, 30-37 and
// 40-47, and 0 first when brightness or blink goes off. ANSI art is
// written the same way from its canvas, at the art's width.

#include "adscreen/ans_file.h"

#include "adscreen/standard_streams.h"
#include "console/console.h"
#include "console/console_output.h"
#include "console/cp437.h"
#include "console/screen.h"

namespace adscreen {
namespace {

constexpr uint8_t kAnsStartAttribute = 0x07;
constexpr char kEndOfFile = 26;
constexpr uint8_t kBright = 0x08;
constexpr uint8_t kBlink = 0x80;

// PC colour numbers (blue in bit 0, red in bit 2) to ANSI colour numbers.
const uint8_t kAnsiColourOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A screen model with nothing behind it: as tall as the model can be at
// 80 columns, the cursor at the top, every key Enter.
class Canvas final : public console::ConsoleOutput {
 public:
  explicit Canvas(void (*tooTall)()) : tooTall_(tooTall) {}
  void Begin(console::Screen& screen) override {
    console::SetScreenSize(screen, console::MostRows(kAnsWidth), kAnsWidth);
    screen.cursorRow = 0;
    screen.cursorColumn = 0;
    scrolled_ = false;
  }
  void CellWritten(const console::Screen&, uint8_t, uint8_t) override {}
  void CursorMoved(const console::Screen&) override {}
  void ScrolledUp(const console::Screen&, uint8_t) override {
    scrolled_ = true;
    if (tooTall_ != nullptr) tooTall_();
  }
  void Flush() override {}
  uint8_t ReadKey(uint8_t*) override { return console::kEnterKey; }
  void DiscardKeys() override {}
  void End() override {}
  bool Scrolled() const { return scrolled_; }

 private:
  void (*tooTall_)() = nullptr;
  bool scrolled_ = false;
};

uint32_t writtenBytes = 0;

void Put(const char* bytes, size_t count) {
  PutOutput(bytes, count);
  writtenBytes += static_cast<uint32_t>(count);
}

void PutNumber(unsigned number) {
  rt::String255 digits;
  AppendNumber(digits, number);
  Put(digits.Data(), digits.Length());
}

// One SGR sequence that takes the shown attribute to `next`.
void ShowAttribute(uint8_t shown, uint8_t next) {
  if (shown == next) return;
  const bool reset =
      ((shown & kBright) && !(next & kBright)) || ((shown & kBlink) && !(next & kBlink));
  if (reset) shown = kAnsStartAttribute;
  Put("\x1b[", 2);
  bool first = true;
  auto part = [&](unsigned number) {
    if (!first) Put(";", 1);
    first = false;
    PutNumber(number);
  };
  if (reset) part(0);
  if ((next & kBright) && !(shown & kBright)) part(1);
  if ((next & kBlink) && !(shown & kBlink)) part(5);
  if ((next & 0x07) != (shown & 0x07)) part(30u + kAnsiColourOfPc[next & 0x07]);
  if ((next & 0x70) != (shown & 0x70)) part(40u + kAnsiColourOfPc[(next >> 4) & 0x07]);
  Put("m", 1);
}

bool IsTrailingBlank(const console::Cell& cell) {
  return cell.character == ' ' && cell.attribute == kAnsStartAttribute;
}

// The rows the painting reached: every row above the cursor, and the
// cursor's own row when something stands on it.
uint16_t PaintedRows(const console::Screen& screen) {
  uint16_t rows = screen.cursorRow;
  for (uint8_t column = 0; column < screen.columns; ++column) {
    if (!IsTrailingBlank(screen.At(screen.cursorRow, column))) return rows + 1;
  }
  return rows;
}

// What a cell is written as. Art keeps its glyphs, which come from bytes
// a viewer draws too; a control byte painted from markup would act in a
// viewer, so it is stood in for.
char GlyphOf(const console::Cell& cell, bool keepControls) {
  if (keepControls) return static_cast<char>(cell.character);
  return (cell.character < 0x20 || cell.character == 0x7F) ? console::kControlStandIn
                                                           : static_cast<char>(cell.character);
}

// The cells of `rows` rows, `width` to a row, from `cells` (a screen model
// or an art canvas). A row that ends in blanks in 07 gets a line end after
// its last other cell; a row that fills the width gets none, since the
// viewer wraps there. The last row keeps at least one cell, so that a
// viewer reaches it.
template <typename Cells>
void WriteCells(const Cells& cells, uint16_t width, uint16_t rows, bool art) {
  uint8_t shown = kAnsStartAttribute;
  for (uint16_t row = 0; row < rows; ++row) {
    uint16_t used = width;
    while (used > 0 && IsTrailingBlank(cells.At(row, used - 1))) --used;
    if (art && used == 0 && row + 1 == rows) used = 1;
    for (uint16_t column = 0; column < used; ++column) {
      const console::Cell& cell = cells.At(row, column);
      ShowAttribute(shown, cell.attribute);
      shown = cell.attribute;
      const char glyph = GlyphOf(cell, art);
      Put(&glyph, 1);
    }
    if (used < width) Put("\r\n", 2);
  }
  ShowAttribute(shown, kAnsStartAttribute);
}

void PutField(uint8_t* to, const rt::String255& text, size_t size) {
  for (size_t i = 0; i < size; ++i) to[i] = i < text.Length() ? static_cast<uint8_t>(text[i]) : ' ';
}

void PutDigits(uint8_t* to, unsigned value, size_t digits) {
  for (size_t i = digits; i-- > 0; value /= 10) to[i] = static_cast<uint8_t>('0' + value % 10);
}

void PutLittleEndian(uint8_t* to, uint32_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i, value >>= 8) to[i] = static_cast<uint8_t>(value);
}

}  // namespace

void MakeSauceRecord(const SauceFields& fields, uint32_t fileSize, uint16_t rows,
                     uint8_t record[kSauceSize]) {
  for (size_t i = 0; i < kSauceSize; ++i) record[i] = 0;
  const char kId[] = "SAUCE00";
  for (size_t i = 0; i < 7; ++i) record[i] = static_cast<uint8_t>(kId[i]);
  PutField(record + 7, fields.title, kSauceTitle);
  PutField(record + 42, fields.author, kSauceAuthor);
  PutField(record + 62, fields.group, kSauceGroup);
  PutDigits(record + 82, fields.date.year, 4);
  PutDigits(record + 86, fields.date.month, 2);
  PutDigits(record + 88, fields.date.day, 2);
  PutLittleEndian(record + 90, fileSize, 4);
  record[94] = 1;  // data type: character
  record[95] = 1;  // file type: ANSi
  PutLittleEndian(record + 96, kAnsWidth, 2);
  PutLittleEndian(record + 98, rows, 2);
  // Comments 0; flags 0: blink is blink (no iCE colours), letter spacing
  // and aspect ratio left to the viewer; no font named.
}

// The canvas lives only while the rows are painted: the console is closed
// before it goes, and a halt while painting closes it while it is there.
bool WriteAnsFile(void (*paint)(), const SauceFields& fields, void (*tooTall)()) {
  Canvas canvas(tooTall);
  console::StartConsole(canvas);
  paint();
  console::CloseConsole();
  const console::Screen& screen = console::CurrentScreen();
  if (canvas.Scrolled()) return false;
  const uint16_t rows = PaintedRows(screen);
  writtenBytes = 0;
  WriteCells(screen, screen.columns, rows, false);
  const uint32_t size = writtenBytes;
  Put(&kEndOfFile, 1);
  uint8_t record[kSauceSize];
  MakeSauceRecord(fields, size, rows, record);
  Put(reinterpret_cast<const char*>(record), kSauceSize);
  return true;
}

// Art is written from its own canvas, which is held whole, at its own
// width; its record is the original's where it had one.
void WriteArtAnsFile(const ArtCanvas& canvas, const SauceInfo& sauce, const SauceFields& fields,
                     const SauceFieldsGiven& given) {
  writtenBytes = 0;
  WriteCells(canvas, canvas.width, canvas.rows, true);
  const uint32_t size = writtenBytes;
  Put(&kEndOfFile, 1);
  uint8_t record[kSauceSize];
  if (!sauce.present) {
    MakeSauceRecord(fields, size, canvas.rows, record);
  } else {
    for (size_t i = 0; i < kSauceSize; ++i) record[i] = sauce.record[i];
    if (given.title) PutField(record + 7, fields.title, kSauceTitle);
    if (given.author) PutField(record + 42, fields.author, kSauceAuthor);
    if (given.group) PutField(record + 62, fields.group, kSauceGroup);
    PutLittleEndian(record + 90, size, 4);
    record[104] = 0;  // the comment block is not carried over
  }
  Put(reinterpret_cast<const char*>(record), kSauceSize);
}

}  // namespace adscreen
