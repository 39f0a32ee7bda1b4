#include "app/look/FlatStyle.h"
#include "support/TestRun.h"

// The tests of windows run in the program's own style.
int main(int argc, char **argv)
{
    return runTests(argc, argv, new FlatStyle);
}
