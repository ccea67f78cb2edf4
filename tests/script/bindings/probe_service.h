// The services behind the test package "probe": a bound function with one number argument, and
// one whose body throws a C++ exception.
#pragma once

#include <stdexcept>
#include <string>

inline double probe_twice(double value) { return 2 * value; }
inline void probe_refuse(const char* what) { throw std::invalid_argument(std::string("refused: ") + what); }
