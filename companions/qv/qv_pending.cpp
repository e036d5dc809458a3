// Stub bodies of the engine functions not built yet; each block goes when its file is written.
#include "qv/qv.h"
