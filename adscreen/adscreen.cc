// The advertisement of an invented board, Damson Alley (its picture in
// advertisement_picture.cc): rows 1 to 21 in colour markup, then row 22,
// the prompt, indented with RepeatText. Characters ahead of a row's first
// code take the attribute the console started with; every write puts
// that attribute back.
//
// A file replaces the rows: markup is written as they are; ANSI art is
// read onto a canvas of its own width and painted from it, each row cut at
// the screen's width. Then the same prompt and key.

#include "adscreen/adscreen.h"

#include "adscreen/ad_file.h"
#include "adscreen/advertisement_picture.h"
#include "adscreen/ans_art.h"
#include "adscreen/ans_file.h"
#include "adscreen/art_check.h"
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

constexpr char kIndent[] = " ";
constexpr int16_t kPromptIndent = 34;
constexpr char kPrompt[] = "`87Press Any Key`07";

// The advertisement file of the run, and where it came from.
AdFile adFile;
const RunSettings* settings = nullptr;

// ANSI art is read onto its canvas before it is painted or written (whole
// on a host; its last rows in the DOS build).
#ifdef AREAWALK_REAL_MODE
// On DOS the canvas is no part of the program's image, which would carry
// its 4 KB of blanks: it lies in the zeroed memory behind the data, and
// each reading sets it up before it is used (StartArt).
alignas(ArtCanvas) unsigned char artCanvasMemory[sizeof(ArtCanvas)];
ArtCanvas& artCanvas = *reinterpret_cast<ArtCanvas*>(artCanvasMemory);
#else
ArtCanvas artCanvas;
#endif
SauceInfo artSauce;

// A row of art narrower than the screen ends in the art's own blank.
constexpr uint8_t kArtLineEndAttribute = 0x07;

// "U+" and four hexadecimal digits at least, as Unicode writes code points.
void AppendCodePoint(rt::String255& message, uint32_t codePoint) {
  constexpr char kHex[] = "0123456789ABCDEF";
  AppendText(message, "U+");
  int shift = 12;
  while (shift < 28 && (codePoint >> (shift + 4)) != 0) shift += 4;
  for (; shift >= 0; shift -= 4) message.Append(kHex[(codePoint >> shift) & 0x0F]);
}

// "NAME:LINE:COLUMN: U+XXXX is not in code page 437", for a character of
// the file that code page 437 lacks.
rt::String255 UnmappableText(const AdFileFault& fault) {
  rt::String255 text = settings->fileName;
  text.Append(':');
  AppendNumber(text, fault.line);
  text.Append(':');
  AppendNumber(text, fault.column);
  text.Append(": ", 2);
  AppendCodePoint(text, fault.codePoint);
  AppendText(text, " is not in code page 437");
  return text;
}

// "NAME: " and `text`, and the end of the run with 1.
[[noreturn]] void EndWithMessage(const rt::String255& text) {
  rt::String255 message = settings->fileName;
  message.Append(": ", 2);
  message.Append(text.Data(), text.Length());
  WriteError(message);
  rt::Halt(1);
}

// A message that names the file and why it cannot be shown, and the end
// of the run with 1.
[[noreturn]] void EndWithFileFault(const AdFileFault& fault) {
  if (fault.tooLarge) {
    rt::String255 text = rt::MakeCounted("more than ");
    AppendNumber(text, kMaxPipedBytes);
    AppendText(text, " bytes come through the pipe: too many to show");
    EndWithMessage(text);
  }
  if (fault.status != 0) EndWithMessage(rt::MakeCounted(StatusText(fault.status)));
  WriteError(UnmappableText(fault));
  rt::Halt(1);
}

[[noreturn]] void EndWithStatus(uint16_t status) {
  AdFileFault fault;
  fault.status = status;
  EndWithFileFault(fault);
}

void OpenTheFile(UnmappableReport unmappable = nullptr) {
  AdFileFault fault;
  if (!OpenAdFile(settings->fileName, adFile, &fault, settings->readAs, unmappable))
    EndWithFileFault(fault);
}

bool ArtFile() {
  return settings != nullptr && !settings->fileName.Empty() && adFile.kind == AdKind::kArt;
}

// The art onto its canvas, for painting or writing: art wider or taller
// than the canvas holds is refused. For writing (`rows` kWhole) the art is
// held from its first row, and refused at the first row past the canvas.
void ReadTheArt(ArtRows rows = ArtRows::kAsBuilt) {
  const ArtRead read = ReadArt(adFile, artCanvas, &artSauce, nullptr, rows);
  if (read == ArtRead::kReadFailed) EndWithStatus(adFile.status);
  CloseAdFile(adFile);
  if (read == ArtRead::kTooWide) EndWithMessage(TooWideText(artSauce.width));
  if (read == ArtRead::kTooTall) {
    rt::String255 text = rt::MakeCounted("the art passes the ");
    AppendNumber(text, artCanvas.MostRows());
    // A canvas that keeps the last rows refuses only what --ans must hold.
    AppendText(text, kArtKeepsLastRows ? " rows this build holds for --ans"
                                       : " rows adscreen holds at its width");
    EndWithMessage(text);
  }
}

void PaintBuiltInRows() {
  for (size_t i = 0; i < kAdvertisementPieces; ++i) {
    const Piece& piece = kAdvertisement[i];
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
  if (adFile.status != 0) EndWithStatus(adFile.status);
  CloseAdFile(adFile);
}

// One row of the canvas, cut at the screen's width (never wrapped), in
// runs of one attribute; a row narrower than the screen ends with a line
// end, one as wide has moved to the next row by itself.
void PaintArtRow(uint16_t row) {
  const console::Screen& screen = console::CurrentScreen();
  const uint16_t shown = artCanvas.width < screen.columns ? artCanvas.width : screen.columns;
  const bool lineEnd = shown < screen.columns;
  char run[kMaxArtWidth];
  size_t runLength = 0;
  for (uint16_t column = 0; column < shown; ++column) {
    const console::Cell& cell = artCanvas.At(row, column);
    if (runLength > 0 && cell.attribute != console::TextAttr()) {
      console::WriteGlyphs(run, runLength);
      runLength = 0;
    }
    console::SetTextAttr(cell.attribute);
    run[runLength++] = static_cast<char>(cell.character);
  }
  if (runLength > 0) console::WriteGlyphs(run, runLength);
  if (lineEnd) {
    console::SetTextAttr(kArtLineEndAttribute);
    console::WriteLineEnd();
  }
}

// The canvas from the cursor, as the markup's rows are painted. Rows that
// would scroll away whatever comes after them (more than the screen holds)
// are not painted: the screen ends as it would have had they been.
void PaintArtRows() {
  const uint8_t start = console::TextAttr();
  (void)console::WhereY();  // the screen's size is known once it is used
  const uint16_t above = console::CurrentScreen().rows;
  const uint16_t first = artCanvas.rows > above ? artCanvas.rows - above : 0;
  console::SetBrightBackgrounds(artCanvas.ice);
  for (uint16_t row = first; row < artCanvas.rows; ++row) PaintArtRow(row);
  console::SetBrightBackgrounds(false);
  console::SetTextAttr(start);
}

void PaintRows() {
  if (settings == nullptr || settings->fileName.Empty()) {
    PaintBuiltInRows();
  } else if (ArtFile()) {
    PaintArtRows();
  } else {
    PaintFileRows();
  }
}

void PaintPrompt() {
  rt::String255 prompt = RepeatText(rt::MakeCounted(kIndent), kPromptIndent);
  prompt.Append(kPrompt, sizeof kPrompt - 1);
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
  console::ReadKey();  // any key ends the wait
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
  console::ReadKey();  // any key ends the wait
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

// --check of markup reports each character code page 437 lacks and goes on.
uint32_t unmappableFound = 0;

void ReportUnmappable(const AdFileFault& fault) {
  rt::String255 text = UnmappableText(fault);
  AppendText(text, ": it is shown as ?");
  PutOutputString(text);
  PutOutputText("\n");
  ++unmappableFound;
}

[[noreturn]] void CheckFile() {
  unmappableFound = 0;
  OpenTheFile(&ReportUnmappable);
  uint32_t findings = unmappableFound;
  if (adFile.kind == AdKind::kArt) {
    ArtRead read = ArtRead::kDone;
    findings += CheckArt(adFile, artCanvas, settings->fileName, &read);
    if (read == ArtRead::kReadFailed) EndWithStatus(adFile.status);
  } else {
    RowSource rows{&adFile, 0};
    findings += CheckRows(rows, settings->fileName);
    if (adFile.status != 0) EndWithStatus(adFile.status);
  }
  CloseAdFile(adFile);
  EndWithOutput(findings == 0 ? 0 : 1);
}

[[noreturn]] void RefuseField(const char* option, const rt::String255& why) {
  rt::String255 message = rt::MakeCounted(option);
  message.Append(' ');
  message.Append(why.Data(), why.Length());
  WriteError(message);
  rt::Halt(1);
}

// A SAUCE field from the command line as code page 437: from UTF-8 where
// the run's text is UTF-8, as the bytes stand otherwise. Printable
// characters only, and no more than the field holds: a viewer would act on
// a control byte, and a value cut short says something else.
rt::String255 SauceText(const rt::String255& given, size_t size, const char* option) {
  const bool utf8 = settings->textEncoding == console::GlyphEncoding::kUtf8;
  rt::String255 mapped;
  for (size_t at = 0; at < given.Length();) {
    uint8_t byte = static_cast<uint8_t>(given[at]);
    size_t length = 1;
    if (utf8) {
      uint32_t codePoint = 0;
      length = DecodeUtf8(given.Data() + at, given.Length() - at, &codePoint);
      if (length == 0) RefuseField(option, rt::MakeCounted("is not valid UTF-8"));
      if (!console::Cp437Of(codePoint, &byte)) {
        rt::String255 why = rt::MakeCounted("holds ");
        AppendCodePoint(why, codePoint);
        AppendText(why, ", which code page 437 lacks");
        RefuseField(option, why);
      }
    }
    if (byte < 0x20 || byte == 0x7F)
      RefuseField(option, rt::MakeCounted("holds a control character"));
    mapped.Append(static_cast<char>(byte));
    at += length;
  }
  if (mapped.Length() > size) {
    rt::String255 why = rt::MakeCounted("is longer than the ");
    AppendNumber(why, static_cast<uint32_t>(size));
    AppendText(why, " characters of its field");
    RefuseField(option, why);
  }
  return mapped;
}

// --ans of rows that an .ANS file of 80 columns cannot hold: refused at
// the first row too many, with nothing written.
[[noreturn]] void RefuseTooManyRows() {
  console::CloseConsole();
  rt::String255 message =
      settings->fileName.Empty() ? rt::MakeCounted("the advertisement") : settings->fileName;
  AppendText(message, ": more rows than an .ANS file of this program holds");
  WriteError(message);
  rt::Halt(1);
}

[[noreturn]] void WriteAns() {
  // Each field made in its place: no copy of it on the stack while the
  // rows are painted.
  const SauceFields fields{SauceText(settings->title, kSauceTitle, "--title="),
                           SauceText(settings->author, kSauceAuthor, "--author="),
                           SauceText(settings->group, kSauceGroup, "--group="),
                           rt::Dos().Today()};
  if (!settings->fileName.Empty()) OpenTheFile();
  if (ArtFile()) {
    ReadTheArt(ArtRows::kWhole);
    const SauceFieldsGiven given{settings->titleGiven, settings->authorGiven,
                                 settings->groupGiven};
    WriteArtAnsFile(artCanvas, artSauce, fields, given);
    EndWithOutput(0);
  }
  if (!WriteAnsFile(&PaintRows, fields, &RefuseTooManyRows)) RefuseTooManyRows();
  EndWithOutput(0);
}

}  // namespace

bool NextRow(RowSource& source, rt::String255* row, uint32_t* fullLength) {
  if (source.file != nullptr) return ReadAdLine(*source.file, row, fullLength);
  if (source.next >= kAdvertisementPieces) return false;
  // A row written in pieces ends with the piece written as a line.
  row->Clear();
  *fullLength = 0;
  while (source.next < kAdvertisementPieces) {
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
  if (ArtFile()) ReadTheArt();
  if (kPaintsForCaller && runSettings.mode == RunMode::kDoor) PaintForCaller();
  PaintAndWait();
}

void RunAdscreen() {
  static const RunSettings kBuiltIn;
  RunAdscreen(kBuiltIn);
}

}  // namespace adscreen
