/*
 * Offers the scheduler one chance to run another thread; it waits for no condition or time.
 */
#include <thread>

void Wait() { std::this_thread::yield(); }
