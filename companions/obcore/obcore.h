// The core framework: typed streams, persistence, strings, locks, block heaps, coordinate
// records.
#pragma once

#include "obcore/oblock.h"
#include "obcore/obheap.h"
#include "obcore/obpersist.h"
#include "obcore/obstaticbstr.h"
#include "obcore/obstream.h"
#include "obcore/obstring.h"
#include "obcore/obxml.h"
#include "obcore/wks.h"
