// The panel comes with the menu widgets; until then there is nothing to prepare.
#include "game/menu_message_box.h"

void InitMessageBox() {}
