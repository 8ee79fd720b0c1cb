// The error log: the five most recent error codes and the suggestion text of
// each code (Help > Error shows them, ui/ui_errorlog.cpp).
#include <cstdio>

#include "notify/notify.h"

// Keeps a newest-first list of error codes in one shared log and maps each code to fixed advice
// text. Recording and lookup apply the same range check, so a code that recordError stores also
// has a table entry.
ErrorLog gErrorLog;

namespace {

constexpr int kLogCapacity = 5;
// Raising this without adding strings leaves null entries, which errorSuggestion would return.
constexpr int kCodeCount = 19;

// The code is the index, so inserting or reordering strings changes what existing codes mean.
constexpr const char* kSuggestions[kCodeCount] = {
    "User input data resulted in bad numerical operation.",
    "Memory allocation failed--try removing TSR's",
    "User requested more parameter info. than current version allows.",
    "This version calculates SSSF and USUF Flow Processes separately.",
    "First point must be an EXISTING state when adding new process.",
    "First and Last 'mouse points' must be at different locations.",
    "Cannot overlay screen icons.",
    "Requested polytropic value in conflict with exit/inlet data.",
    ".",
    ".",
    ".",
    "Must remove a user specified specie from a state's species list.",
    "User has likely specied too large a flow rate for some process.",
    "User has specified unrealistic data.",
    "Call Quorvane for assistance.",
    "May need to specify more specie information.",
    "More specie information needed--Try an Equillibium Solver.",
    ".",
    "Option not available in this version.",
};


}  // namespace

void resetErrorLog() { gErrorLog = ErrorLog{}; }

const char* errorSuggestion(int code) {
  if (code < 0 || code >= kCodeCount) return "";
  return kSuggestions[code];
}

// Returns the code unchanged, whether it was logged or only reported as out of range.
int recordError(int code) {
  if (code < 0 || code >= kCodeCount) {
    diagnostic("ERR code %d", code);  // not a code of the suggestion table
    return code;
  }
  int count = gErrorLog.count;
  if (count < 0) count = 0;
  // With count 5 this gives 4: codes[3] overwrites codes[4], and the count ends at 5 again.
  if (count >= kLogCapacity) count = kLogCapacity - 1;  // the oldest entry is dropped
  // Runs from the high end down so that each entry is copied before it is overwritten.
  for (int i = count; i > 0; --i) gErrorLog.codes[i] = gErrorLog.codes[i - 1];
  gErrorLog.codes[0] = static_cast<int16_t>(code);
  gErrorLog.count = static_cast<int16_t>(count + 1);
  return code;
}
