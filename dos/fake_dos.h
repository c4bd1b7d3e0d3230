#pragma once
// Placeholder; the scriptable fake follows.
