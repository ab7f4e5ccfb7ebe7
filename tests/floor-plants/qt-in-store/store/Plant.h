#pragma once
#include <QFile>
