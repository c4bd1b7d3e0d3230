// The interface reaching into an implementation of itself.
#include "dos/host/host_dos.h"
