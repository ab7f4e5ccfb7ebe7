#pragma once
#include "query/QueryA.h"
