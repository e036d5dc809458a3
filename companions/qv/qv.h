// Projection engine: our definition model, text codec and tables over PROJ.
#pragma once

// The program's data folder, asked for when the engine needs its data files.
typedef const char* (*qv_datahome_func)(void);

// Sets (or with null clears) the callback that names the data folder.
void qv_datahome_setfunc(qv_datahome_func f);
// The callback's text, or null when no callback is set.
const char* qv_datahome_get(void);
