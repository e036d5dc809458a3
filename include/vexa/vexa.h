// What a client program of the library includes.
#pragma once

#include "vexa/platform/windows.h"
#include "vexa/clsid.h"
#include "vexa/iids.h"
#include "vexa/framework.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/circulararc.h"
#include "vexa/bezier.h"
#include "vexa/ellipticarc.h"
#include "vexa/enumerators.h"
#include "vexa/bag.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/graph.h"
#include "vexa/spatialref.h"
#include "vexa/srcomponents.h"
#include "vexa/transformation.h"
#include "vexa/geometry3d.h"
#include "vexa/environment.h"
#include "vexa/vrx.h"

// Entry points of libVexa.so, for clients that load it themselves with dlopen/dlsym.
typedef HRESULT (*VxDllGetClassObjectProc)(REFCLSID clsid, REFIID iid, LPVOID* ppv);
typedef HRESULT (*VxDllCanUnloadNowProc)(void);
typedef HRESULT (*VxDllRegisterServerProc)(void);
typedef HRESULT (*VxDllUnregisterServerProc)(void);
