#include "dos/fake_dos.h"
