// --check for ANSI art: what a viewer or editor would stumble on, as
// NAME:LINE:COLUMN: message for what stands in the art (LINE counted by
// LF, COLUMN in bytes of the line, both from 1) and NAME: SAUCE: message
// for the record, on standard output.
#pragma once

#include <cstdint>

#include "adscreen/ad_file.h"
#include "adscreen/ans_art.h"
#include "rt/counted_string.h"

namespace adscreen {

/// Checks the SAUCE record of `file` (no Ctrl-Z before it, a FileSize
/// that is not the bytes before it, a Comments count without its COMNT
/// block, the value 11 in the letter-spacing or aspect-ratio bits, text
/// fields padded with zeros, art wider than 80 columns), then reads the
/// art onto `canvas`, reporting each sequence that is skipped, each
/// cursor move past the screen, and a width past 80 columns that no SAUCE
/// width gives. Returns the number of findings; `*read` says how the
/// reading ended.
uint32_t CheckArt(AdFile& file, ArtCanvas& canvas, const rt::String255& name, ArtRead* read);

/// Why art of `width` columns cannot be shown: its width and the most
/// adscreen shows. Said by --check, and by a run that refuses the art.
rt::String255 TooWideText(uint16_t width);

}  // namespace adscreen
