// Includes down only.
#include "console/console.h"
#include "rt/counted_string.h"
