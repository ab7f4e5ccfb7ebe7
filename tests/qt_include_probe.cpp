// Compiled with the core's include paths only; it must not compile.
#include "model/VesselDatabase.h"
#include <QtCore/QString>
int main()
{
    return 0;
}
