// The picture of the built-in advertisement, rows 1 to 21 of the board
// Damson Alley.
//
// The logo (rows 2 to 10, columns 1 to 35) is the board's initials "da"
// in italic block letters, light blue (09), the left edge of each
// stroke shaded light grey with a right half block: in 79 on rows where
// the edge falls in the middle of a cell, in 07 on rows where it falls
// between cells. The panel beside it (rows 4 to 9, columns 36 to 78) is a
// red box in two frames holding the board's name and number. Rows 5 to 9
// are written in two pieces, the second starting with a code.
#include "adscreen/advertisement_picture.h"

namespace adscreen {

const Piece kAdvertisement[] = {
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

const size_t kAdvertisementPieces = sizeof kAdvertisement / sizeof kAdvertisement[0];

}  // namespace adscreen
