// A breach for the boundary check to find: a host header and a thread.
#include "pc/clock.h"
#include "host/stop.h"
#include <thread>
