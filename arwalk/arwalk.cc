// The lister main routine follows.
