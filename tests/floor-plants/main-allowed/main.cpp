/*
 * An empty program; its includes, not its behaviour, are its content.
 */
#include "Version.h"
#include "app/Top.h"
#include "model/Dates.h"

#include <QApplication>

#include <sys/stat.h>

int main() {}
