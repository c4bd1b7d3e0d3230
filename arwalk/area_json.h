// --json: the table of --explain as one JSON object on standard output,
// for scripts that would rather not split tab-separated fields:
//
//   {"format": "arwalk-areas", "version": 1,
//    "data_directory": "C:\\TG\\DATA\\",
//    "areas": [
//     {"number": 0, "name": "UTILS", "directory": "C:\\FILES\\UTILS\\",
//      "host_directory": "/srv/bbs/files/utils", "listed": true,
//      "decision": "listed",
//      "decided_by": {"file": "in.lst", "line": 4, "entry": "UT*"}},
//     ...]}
//
// One area an element, in file order. Text the board stores (names,
// directories, entries) is code page 437, given in UTF-8 with the PC's
// glyphs for 0x00-0x1F and 0x7F; host paths and list names in UTF-8
// where they are valid, with U+FFFD for each byte where not.
// "host_directory" is null where --explain shows "-", "decided_by" null
// where it shows no entry.
#pragma once

#include "arwalk/area_filter.h"
#include "arwalk/area_scan.h"
#include "arwalk/run_state.h"
#include "rt/record_file.h"

namespace arwalk {

/// Writes the object, FAREAS.DAT read through `areaFile`; no list is
/// written. Adds the areas to the counts.
void WriteAreasJson(const RunSettings& settings, const AreaLists& lists,
                    const BoardConfigRecord& BoardConfig, rt::RecordFile& areaFile,
                    AreaCounts& counts);

}  // namespace arwalk
