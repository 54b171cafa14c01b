// No include shows it: the declaration is written out by hand.
extern "C" int getpid();

int Pid() { return getpid(); }
