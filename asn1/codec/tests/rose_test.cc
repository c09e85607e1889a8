/*
 * Proves that the codec header compiles in a test program.
 */
#include <gtest/gtest.h>

#include "korvane/codec.h"

TEST(Placeholder, Builds) {}
