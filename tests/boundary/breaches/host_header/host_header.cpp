/*
 * Passes 2 to Below, which adds one, so the result is 3.
 */
#include "below/below.h"
#include "host/stop.h"

int Twice() { return Below(2); }
