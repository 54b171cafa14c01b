/*
 * Adds one to its argument, so 2 gives 3; INT_MAX has no valid result.
 */
#include "below/below.h"

int Below(int value) { return value + 1; }
