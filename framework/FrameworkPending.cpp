// Stub bodies of what is not built yet; each block goes when its file is written.
#include "framework/Messages.h"
#include "framework/Set.h"

namespace KOVA {


}  // namespace KOVA
