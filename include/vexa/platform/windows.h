// Everything the platform layer offers.
#pragma once

#include "vexa/platform/wintypes.h"
#include "vexa/platform/guid.h"
#include "vexa/platform/com.h"
#include "vexa/platform/oleauto.h"
#include "vexa/platform/winapi.h"
