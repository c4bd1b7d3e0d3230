// The console follows.
