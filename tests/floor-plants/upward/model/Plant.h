#pragma once
#include "store/AtomicFile.h"
