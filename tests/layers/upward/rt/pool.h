// Reaches up to the console by a relative name.
#include "../console/screen.h"
#include "pool_block.h"
