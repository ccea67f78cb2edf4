// The bodies behind the scripts' youkon, youriki and shortcut functions. Ids, indices and values
// are cut toward zero to 32 bits. Valet id 0 and ids the valet table does not hold answer 0 or
// false and change nothing; setters answer the change they made (new - old). Stored values are
// held within [0, limit] (a negative limit is stored as it is).
#pragma once

// The party's youkon (signed value 4), its limit (configuration entry 187, 999 without it, at
// least 0), and its set or change within that limit.
double youkon_cmd_get();
double youkon_cmd_get_limit();
double youkon_cmd_set(double value);
double youkon_cmd_add(double change);
// A valet's youkon slot (index 4: the sum of slots 1 to 3) and its limit (index 4: the pool).
double youkon_cmd_get_valet(double id, double index);
double youkon_cmd_get_valet_limit(double id, double index);
double youkon_cmd_set_valet(double id, double index, double value);
double youkon_cmd_add_valet(double id, double index, double change);
// The money a rise of a slot costs; 0 for no rise.
double youkon_cmd_set_cost(double id, double index, double target);
double youkon_cmd_add_cost(double id, double index, double change);

// Youriki: its limit, a valet's value and its set or change.
double youriki_cmd_get_limit();
double youriki_cmd_get(double id);
double youriki_cmd_set(double id, double value);
double youriki_cmd_add(double id, double change);
// Whether the unit may take youriki: id 0 yes; no unit record or its youriki-inactive flag no.
bool youriki_cmd_is_active(double id);
// Whether some valet stands at the valet level cap.
bool youriki_cmd_check();
void youriki_cmd_activate();
void youriki_cmd_inactivate();
// The youriki rank of a valet, the highest its master record allows, and its set or change.
double youriki_cmd_get_rank(double id);
double youriki_cmd_get_rank_limit(double id);
// The skill the valet's master record teaches at the rank (1 to 15): the first learning entry
// taught by rank at exactly that rank; 0 for none.
double youriki_cmd_get_rank_skill(double id, double rank);
double youriki_cmd_set_rank(double id, double rank);
double youriki_cmd_add_rank(double id, double change);

// Stores a shortcut slot (0 to 9) for the owner 0 or 10: id 0 clears it; an item (top byte 2 to
// 8, with a unit record) is kept with its level when it is equipment; top byte 0 as it is; top
// bytes 16, 18 and 20 with the value. False, storing nothing, for anything else.
bool shortcut_cmd_set(double owner, double slot, double id, double value);

// Always false.
bool demo_cmd_is_demo_mode();
