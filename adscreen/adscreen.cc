// The advertisement of an invented board, Damson Alley. Rows 1 to 21
// are fixed texts in colour markup; row 22 is the prompt, indented with
// RepeatText. Characters ahead of a row's first code take the attribute
// the console started with; every write puts that attribute back.
//
// The logo (rows 2 to 10, columns 1 to 35) is the board's initials "da"
// in italic block letters, light blue (09), the left edge of each
// stroke shaded light grey with a right half block: in 79 on rows where
// the edge falls in the middle of a cell, in 07 on rows where it falls
// between cells. The panel beside it (rows 4 to 9, columns 36 to 78) is a
// red box in two frames holding the board's name and number. Rows 5 to 9
// are written in two pieces, the second starting with a code.

#include "adscreen/adscreen.h"

#include "adscreen/ad_file.h"
#include "adscreen/ans_file.h"
#include "adscreen/colour_writer.h"
#include "adscreen/door_screen.h"
#include "adscreen/markup_check.h"
#include "adscreen/rows.h"
#include "adscreen/standard_streams.h"
#include "console/console.h"
#include "console/cp437.h"
#include "rt/counted_string.h"
#include "rt/halt.h"
#include "rt/runtime.h"

namespace adscreen {
namespace {

enum PieceEnd : bool { kPiece = false, kLine = true };

struct Piece {
  PieceEnd end;  // kLine: written with WriteCodedLine; kPiece: WriteCoded at the cursor
  const char* text;
};

constexpr Piece kAdvertisement[] = {
    // Row 1
    {kLine, ""},
    // Row 2
    {kLine,
     "`00           "
     "`07\xDE"
     "`09\xDC\xDC"
     "`07"},
    // Row 3
    {kLine,
     "`09           "
     "`79\xDE"
     "`09\xDB\xDB\xDD"
     "`07"},
    // Row 4
    {kLine,
     "      \xDE"
     "`09\xDB\xDB\xDC\xDC\xDB\xDB\xDB      \xDC\xDC\xDC\xDC"
     "\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC   "
     "`49 "
     "`4C\xD5"
     "`40\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
     "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
     "\xCD\xCD\xB8 "
     "`07"},
    // Row 5
    {kPiece,
     "      "
     "`79\xDE"
     "`09\xDB\xDD "
     "`79\xDE"
     "`09\xDB\xDB\xDD     "
     "`79\xDE"
     "`09\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"
     "`07\xDD "
     "`47 "
     "`4C\xB3 "
     "`40\xD6"
     "`4C\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"},
    // Row 5
    {kLine,
     "`4C\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
     "\xC4\xB7 "
     "`40\xB3 "
     "`07"},
    // Row 6
    {kPiece,
     "     \xDE"
     "`09\xDB\xDB "
     "`07\xDE"
     "`09\xDB\xDB\xDB              "
     "   "
     "`07\xDE"
     "`09\xDB\xDB"
     "`07\xDD "
     "`47 "
     "`4C\xB3 "
     "`40\xBA      "
     "`4EDamson Alley BBS "
     " "},
    // Row 6
    {kLine,
     "`4E           "
     "`4C\xBA "
     "`40\xB3 "
     "`07"},
    // Row 7
    {kPiece,
     "     "
     "`79\xDE"
     "`09\xDB\xDD "
     "`79\xDE"
     "`09\xDB\xDB\xDD      \xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF"
     "\xDF\xDF\xDF"
     "`07\xDE"
     "`09\xDB\xDB"
     "`07\xDD "
     "`47 "
     "`4C\xB3 "
     "`40\xBA     "
     "`4B(555) 555-0142  A"
     "ll Hours"},
    // Row 7
    {kLine,
     "`4C     \xBA "
     "`40\xB3 "
     "`07"},
    // Row 8
    {kPiece,
     "    \xDE"
     "`09\xDB\xDB "
     "`07\xDE"
     "`09\xDB\xDB\xDB     "
     "`07\xDE"
     "`09\xDB\xDB          "
     "`07\xDE"
     "`09\xDB\xDB"
     "`07\xDD "
     "`47 "
     "`4C\xB3 "
     "`40\xD3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
     "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"},
    // Row 8
    {kLine,
     "`40\xC4\xC4\xC4\xC4\xC4"
     "`4C\xBD "
     "`40\xB3 "
     "`07"},
    // Row 9
    {kPiece,
     "`00    "
     "`79\xDE"
     "`09\xDB\xDD "
     "`79\xDE"
     "`09\xDB\xDB\xDD     "
     "`79\xDE"
     "`09\xDB\xDD          "
     "`07\xDE"
     "`09\xDB\xDB"
     "`07\xDD "
     "`47 "
     "`4C\xD4\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
     "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"},
    // Row 9
    {kLine,
     "`4C\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
     "`40\xBE "
     "`07"},
    // Row 10
    {kLine,
     "    "
     "`09\xDF\xDF\xDF\xDF\xDF\xDF\xDF      \xDF\xDF\xDF\xDF"
     "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF"
     "`07\xDE"
     "`09\xDF"
     "`07"},
    // Row 11
    {kLine,
     "`09 "
     "`01\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
     "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
     "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
     "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
     "`07"},
    // Row 12
    {kLine,
     "      "
     "`09\xFE"
     "`0B Files, mail and "
     "good company for all"
     " of the valley, sinc"
     "e 1989! "
     "`09\xFE"
     "`07"},
    // Row 13
    {kLine,
     "     "
     "`03Six nodes, 2400 t"
     "o 33600 bps, a 486DX"
     "2 file server and 2."
     "1 GB online!"
     "`07"},
    // Row 14
    {kLine,
     "      "
     "`02AlleyNet: "
     "`0F7:55/42 \xF9 "
     "`02LampNet: "
     "`0F2:30/7 \xF9 "
     "`02OwlNet: "
     "`0F8:1/4 \xF9 "
     "`02TeaWeb: "
     "`0F3:5/1"
     "`07"},
    // Row 15
    {kLine,
     "   "
     "`05Voice, after 6 pm"
     ": "
     "`0D(555) 555-0177 \xF9 "
     "`05Internet: "
     "`0Dsysop@damson-alle"
     "y.example"
     "`07"},
    // Row 16
    {kLine, ""},
    // Row 17
    {kLine,
     "`08 All files are ch"
     "ecked before they ar"
     "e posted, but the sy"
     "sop accepts no blame"
     "`07"},
    // Row 18
    {kLine,
     "`08 for any harm the"
     "y may do. Uploads mu"
     "st be your own to sh"
     "are or free to give."
     "`07"},
    // Row 19
    {kLine,
     "`08 Be civil in the "
     "message bases: one w"
     "arning, then the doo"
     "r. Handles are fine,"
     "`07"},
    // Row 20
    {kLine,
     "`08 but the sysop mu"
     "st know your real na"
     "me; accounts idle fo"
     "r 90 days are gone"
     "`07"},
    // Row 21
    {kLine, ""},

};

constexpr char kIndent[] = " ";
constexpr int16_t kPromptIndent = 34;
constexpr char kPrompt[] = "`87Press Any Key`07";
constexpr size_t kPieces = sizeof kAdvertisement / sizeof kAdvertisement[0];

// The key that ended the wait; kept, as the board's program kept it, and
// not otherwise used.
uint8_t lastKey = 0;

// The advertisement file of the run, and where it came from.
AdFile adFile;
const RunSettings* settings = nullptr;

// A message that names the file and why it cannot be shown, and the end
// of the run with 1.
[[noreturn]] void EndWithFileFault(const AdFileFault& fault) {
  rt::String255 message = settings->fileName;
  if (fault.status != 0) {
    message.Append(": ", 2);
    message.Append(rt::MakeCounted(StatusText(fault.status)));
  } else {
    message.Append(':');
    AppendNumber(message, fault.line);
    message.Append(':');
    AppendNumber(message, fault.column);
    message.Append(rt::MakeCounted(": U+"));
    constexpr char kHex[] = "0123456789ABCDEF";
    // Four hexadecimal digits at least, as Unicode writes code points.
    int shift = 12;
    while (shift < 28 && (fault.codePoint >> (shift + 4)) != 0) shift += 4;
    for (; shift >= 0; shift -= 4) message.Append(kHex[(fault.codePoint >> shift) & 0x0F]);
    message.Append(rt::MakeCounted(" is not in code page 437"));
  }
  WriteError(message);
  rt::Halt(1);
}

void OpenTheFile() {
  AdFileFault fault;
  if (!OpenAdFile(settings->fileName, adFile, &fault)) EndWithFileFault(fault);
}

void PaintBuiltInRows() {
  for (const Piece& piece : kAdvertisement) {
    const rt::String255 text = rt::MakeCounted(piece.text);
    if (piece.end == kLine) {
      WriteCodedLine(text);
    } else {
      WriteCoded(0, 0, text);
    }
  }
}

// Each line of the file is one row, written as the built-in rows are.
void PaintFileRows() {
  rt::String255 line;
  uint32_t fullLength = 0;
  while (ReadAdLine(adFile, &line, &fullLength)) WriteCodedLine(line);
  if (adFile.status != 0) EndWithFileFault(AdFileFault{adFile.status, 0, 0, 0});
  CloseAdFile(adFile);
}

void PaintRows() {
  if (settings == nullptr || settings->fileName.Empty()) {
    PaintBuiltInRows();
  } else {
    PaintFileRows();
  }
}

void PaintPrompt() {
  rt::String255 prompt = RepeatText(rt::MakeCounted(kIndent), kPromptIndent);
  prompt.Append(rt::MakeCounted(kPrompt));
  WriteCodedLine(prompt);
}

// The rows reach the terminal in one write, the prompt in another.
[[noreturn]] void PaintAndWait() {
  console::GatherWrites();
  PaintRows();
  console::ShowGathered();
  console::GatherWrites();
  PaintPrompt();
  console::ShowGathered();
  lastKey = console::ReadKey();
  rt::Halt(0);
}

// --door: the rows and the prompt are painted into the model of the
// caller's 80 x 25 screen from its top, as on a cleared PC screen (a
// file with more rows scrolls it as the PC would); then the model is sent,
// the advertisement in one write and the prompt row in another, and the
// caller's key is awaited.
[[noreturn]] void PaintForCaller() {
  PaintRows();
  PaintPrompt();
  const console::Screen& screen = console::CurrentScreen();
  // The prompt's line end left the cursor at the start of the row below it.
  const uint8_t promptRow = static_cast<uint8_t>(screen.cursorRow - 1);
  const CellGrid grid = GridOf(screen);
  DoorStyle style;
  style.glyphs = settings->glyphs == GlyphChoice::kUtf8 ? console::GlyphEncoding::kUtf8
                                                        : console::GlyphEncoding::kCp437;
  style.colours = settings->colours;
  BeginDoorPaint(style);
  PutDoorRows(grid, 0, promptRow, 0);
  SendDoorPaint();
  PutDoorRows(grid, promptRow, 1, promptRow);
  PutDoorCursor(screen.cursorRow, screen.cursorColumn);
  SendDoorPaint();
  lastKey = console::ReadKey();
  rt::Halt(0);
}

// --markup: the built-in rows as a file, in the text encoding of the run;
// line ends as its platform has them in that encoding.
[[noreturn]] void PrintMarkup() {
  const bool utf8 = settings->textEncoding == console::GlyphEncoding::kUtf8;
  RowSource rows;
  rt::String255 row;
  uint32_t fullLength = 0;
  while (NextRow(rows, &row, &fullLength)) {
    for (size_t i = 0; i < row.Length(); ++i) {
      char glyph[console::kMaxGlyphUtf8];
      if (utf8) {
        PutOutput(glyph, console::EncodeCp437Utf8(static_cast<uint8_t>(row[i]), glyph));
      } else {
        PutOutput(row.Data() + i, 1);
      }
    }
    PutOutputText(utf8 ? "\n" : "\r\n");
  }
  EndWithOutput(0);
}

[[noreturn]] void CheckFile() {
  OpenTheFile();
  RowSource rows{&adFile, 0};
  const uint32_t findings = CheckRows(rows, settings->fileName);
  if (adFile.status != 0) EndWithFileFault(AdFileFault{adFile.status, 0, 0, 0});
  CloseAdFile(adFile);
  EndWithOutput(findings == 0 ? 0 : 1);
}

// A SAUCE field from the command line: UTF-8 mapped back to code page 437
// where it is valid UTF-8 with characters beyond ASCII, as a file's text.
rt::String255 SauceText(const rt::String255& given) {
  rt::String255 mapped;
  bool beyondAscii = false;
  for (size_t at = 0; at < given.Length();) {
    uint32_t codePoint = 0;
    const size_t length = DecodeUtf8(given.Data() + at, given.Length() - at, &codePoint);
    uint8_t byte = 0;
    if (length == 0 || !console::Cp437Of(codePoint, &byte)) return given;
    beyondAscii = beyondAscii || codePoint >= 0x80;
    mapped.Append(static_cast<char>(byte));
    at += length;
  }
  return beyondAscii ? mapped : given;
}

[[noreturn]] void WriteAns() {
  if (!settings->fileName.Empty()) OpenTheFile();
  SauceFields fields;
  fields.title = SauceText(settings->title);
  fields.author = SauceText(settings->author);
  fields.group = SauceText(settings->group);
  fields.date = rt::Dos().Today();
  if (!WriteAnsFile(&PaintRows, fields)) {
    rt::String255 message =
        settings->fileName.Empty() ? rt::MakeCounted("the advertisement") : settings->fileName;
    message.Append(rt::MakeCounted(": more rows than an .ANS file of this program holds"));
    WriteError(message);
    rt::Halt(1);
  }
  EndWithOutput(0);
}

}  // namespace

bool NextRow(RowSource& source, rt::String255* row, uint32_t* fullLength) {
  if (source.file != nullptr) return ReadAdLine(*source.file, row, fullLength);
  if (source.next >= kPieces) return false;
  // A row written in pieces ends with the piece written as a line.
  row->Clear();
  *fullLength = 0;
  while (source.next < kPieces) {
    const Piece& piece = kAdvertisement[source.next++];
    const size_t length = rt::TextLength(piece.text);
    row->Append(piece.text, length);
    *fullLength += static_cast<uint32_t>(length);
    if (piece.end == kLine) break;
  }
  return true;
}

void RunAdscreen(const RunSettings& runSettings) {
  settings = &runSettings;
  switch (runSettings.mode) {
    case RunMode::kCheck:
      CheckFile();
    case RunMode::kMarkup:
      PrintMarkup();
    case RunMode::kAns:
      WriteAns();
    case RunMode::kDoor:
    case RunMode::kPaint:
      break;
  }
  if (!runSettings.fileName.Empty()) OpenTheFile();
  if (runSettings.mode == RunMode::kDoor) PaintForCaller();
  PaintAndWait();
}

void RunAdscreen() {
  static const RunSettings kBuiltIn;
  RunAdscreen(kBuiltIn);
}

}  // namespace adscreen
