// Takes the other program's list engine.
#include "arwalk/lists/wildcard.h"
