// The game lives here.
