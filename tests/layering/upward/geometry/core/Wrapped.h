// Stands for a class header that reaches the object base of COM classes.
#pragma once
#include "framework/Unknown.h"
