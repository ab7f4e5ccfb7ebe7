// Compiled with the core's include paths only; it must not compile.
#include <QtCore/QString>
#include "model/VesselDatabase.h"
int main() { return 0; }
