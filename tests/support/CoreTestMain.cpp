#include "support/TestRun.h"

// The tests of the logic below the windows' look.
int main(int argc, char **argv)
{
    return runTests(argc, argv, nullptr);
}
