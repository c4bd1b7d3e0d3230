// The list engine reaching up to the lister that uses it.
#include "arwalk/area_filter.h"
#include "rt/counted_string.h"
