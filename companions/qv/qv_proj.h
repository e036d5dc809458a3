// Inside of the projection engine: the per-thread PROJ state and the arithmetic that runs a
// projected definition through PROJ. Only the engine's sources include this header.
#pragma once

#include <proj.h>

#include <string>

#include "qv/qv.h"

namespace qv {

// The calling thread's PROJ context, made on first use and destroyed when the thread ends;
// null when PROJ cannot make one.
PJ_CONTEXT* Context();

// A new PROJ context as the engine sets every one up: quiet, files only (a grid that is not on
// disk is missing, whatever the machine's network settings say), and the program's data
// folder searched first when it holds a database. Null when PROJ cannot make one; the caller
// destroys it.
PJ_CONTEXT* NewContext();

// The PROJ form of a projected definition: the operation from radians of longitude and
// latitude (counted from the definition's prime meridian) to the definition's plane in its
// linear unit. False when the definition has a method or parameters the arithmetic does not
// take.
bool ProjString(const qv_struct_t& projcs, std::string& out);

// The calling thread's prepared operation for a projected definition (built on first use and
// kept per thread for equal definitions), or null when it cannot be computed. The PJ belongs
// to the thread's cache; *radiansPerUnit receives the geographic unit's factor.
PJ* Prepared(const qv_struct_t& projcs, double* radiansPerUnit);

// Converts count points in place (see qv_geog_to_proj); answers how many were converted.
int Convert(const qv_struct_t* projcs, qv_point_t* points, int count, bool forward);

}  // namespace qv
