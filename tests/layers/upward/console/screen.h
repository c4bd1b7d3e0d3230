// Reaches up to a program by an angled name.
#include <arwalk/area_scan.h>
#include "screen_cell.h"
#include <cstdint>
