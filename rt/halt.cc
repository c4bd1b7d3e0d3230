// The run time follows.
