// The bodies behind the layer, sprite and capture bindings: script strings (UTF-8, nil as empty) and
// numbers (truncated to int32 where an int is meant) converted for the scene commands.
#pragma once

void layer_cmd_layer(const char* file, const char* name, double a, double r, double g, double b, double priority,
                     double x_size, double y_size);
void layer_cmd_capture(const char* name, const char* source, double priority, double scale, double interval);
void layer_cmd_sprite(const char* file, const char* name, double x, double y, const char* animation, bool loop);
