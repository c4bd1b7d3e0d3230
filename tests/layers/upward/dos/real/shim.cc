// Calls the halt from below the run time.
#include "rt/halt.h"
#include "dos/dos_services.h"
