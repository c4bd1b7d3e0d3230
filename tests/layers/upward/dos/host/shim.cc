// One implementation of the services reaching into the other's.
#include "dos/real/real_dos.h"
