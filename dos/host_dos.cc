// The host DOS services follow.
