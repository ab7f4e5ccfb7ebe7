#include "app/Top.h"
#include "model/Dates.h"
#include "Version.h"

#include <QApplication>

#include <sys/stat.h>

int main() {}
