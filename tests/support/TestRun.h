#pragma once

class QStyle;

// Runs the program's tests in a QApplication with `style` (none: Qt's own), a private,
// empty configuration folder, and sealed from the network.
int runTests(int argc, char **argv, QStyle *style);
