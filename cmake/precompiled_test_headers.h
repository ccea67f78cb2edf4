// The test programs' precompiled header: the engine's list and GoogleTest.
#pragma once

#include "precompiled_headers.h"

#include <gtest/gtest.h>
