// Process and network calculation: the calculation driver, the relations of
// path, unsteady, machine and mixer processes, the flow network with its
// species and reactor balances, and the error log.
#pragma once

#include <cstdint>

// ===========================================================================
// Error log
// ===========================================================================
struct ErrorLog {
  int16_t count;                           // 0..5
  int16_t codes[5];                        // codes[0] the most recent
};
extern ErrorLog gErrorLog;
void resetErrorLog();                     // empty log
int recordError(int code);                 // store a code 0..18 as the most recent; returns it
void showErrorSuggestions();               // Help > Error: the suggestion per recorded code, then empty the log
const char* errorSuggestion(int code);     // the suggestion text of a code ("" outside 0..18)
