// The bodies behind the message look commands.
// - `_font` sets the current window's font description: the height is the message line height
//   (the base height x 1.1, cut) times the scale as a float, cut; an empty face takes the
//   program's message font and marks the window as following it, any other face (cut to 31
//   units) goes into a copy of the language's message font; a weight of 0 or more replaces the
//   copied one; the quality is 4 when the weight is the language font's and that font's flags
//   have neither bit 0 nor bit 1, else 3; the text colour is opaque red, green, blue (each & 255).
//   The window's font is made again first.
// - `_setbgcolor` sets the scene's background colour, opaque (each part & 255).
#pragma once

void look_cmd_font(double scale, double weight, bool italic, bool underline, bool strike, const char* face, double red,
                   double green, double blue);
void look_cmd_setbgcolor(double red, double green, double blue);
