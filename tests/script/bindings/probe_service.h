// The service behind the test package "probe": a bound function with one number argument.
#pragma once

inline double probe_twice(double value) { return 2 * value; }
