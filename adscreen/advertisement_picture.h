// The picture of the built-in advertisement: the rows of an invented
// board, Damson Alley, as pieces of colour markup.
#pragma once

#include <cstddef>

namespace adscreen {

enum PieceEnd : bool { kPiece = false, kLine = true };

struct Piece {
  PieceEnd end;  // kLine: written with WriteCodedLine; kPiece: WriteCoded at the cursor
  const char* text;
};

/// Rows 1 to 21, in order: a row is written in pieces up to the piece
/// that ends it (kLine).
extern const Piece kAdvertisement[];
extern const size_t kAdvertisementPieces;

}  // namespace adscreen
