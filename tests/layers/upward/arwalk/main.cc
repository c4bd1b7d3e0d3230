// Takes code of the other program.
#include "adscreen/colour_writer.h"
#include "console/console.h"
