// A shared library that loads but lacks the print module's entry points.
extern "C" __attribute__((visibility("default"))) int irPrintSomethingElse() {
    return 0;
}
