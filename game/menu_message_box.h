#pragma once
// The menu's message panel with its "okay" button.

// Creates the panel's button and loads its image; the shell calls it once at start-up.
void InitMessageBox();
