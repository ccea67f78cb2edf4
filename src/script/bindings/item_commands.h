// The bodies behind the scripts' item container functions on the bag: `_DAT_MakeItem` makes a
// free-standing item the selection, `DAT_CanAddItem` answers the container rules' code for
// adding the selection to the bag, `DAT_AddItem` adds it (without a check: scripts ask first),
// and `DAT_HasItem` tells whether a bag record has an id. Numbers arrive as doubles and are cut
// toward zero to 32 bits.
#pragma once

bool item_cmd_make_item(double id, double count, double level, double flags);
bool item_cmd_has_item(double id);
double item_cmd_can_add_item();
bool item_cmd_add_item();
