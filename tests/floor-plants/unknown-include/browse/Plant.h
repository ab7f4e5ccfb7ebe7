#pragma once
#include "frob/Thing.h"
