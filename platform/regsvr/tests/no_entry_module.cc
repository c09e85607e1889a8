// A shared library without registration entry points.
extern "C" int KorvaneRegsvrTestValue() { return 42; }
