// --explain: why each area of FAREAS.DAT is in the list or not, one line an
// area on standard output, for an operator's questions and for scripts.
#pragma once

namespace arwalk {

/// For every area of FAREAS.DAT, one line on standard output, fields
/// separated by tabs: the area number, "listed", "excluded" or
/// "not-included", the list entry that decided it as FILE:LINE:ENTRY
/// (empty when none did), the MatchName, the Directory as stored, and the
/// host directory it names, or "-" when there is none. Bytes of names are
/// shown with control bytes as \xHH. Writes no list.
void ExplainAreas();

}  // namespace arwalk
