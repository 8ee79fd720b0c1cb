// Pieces the study files share.
#pragma once

#include <string>

#include "document/document.h"
#include "study/study.h"

namespace studyinternal {

// The records a calculation changes: states and processes with their counts.
struct Snapshot {
  StateRecord states[kMaxStates + 1];
  int16_t stateCount;
  ProcessRecord processes[kMaxProcesses + 1];
  int16_t processCount;
};
Snapshot takeSnapshot();
void restoreSnapshot(const Snapshot& s);
void clearCalculatedValues();                // every 'C' value of states and processes back to 0 '?'

bool parseValueWords(const std::string& kind, const std::string& index, const std::string& code, ValueRef& out,
                     std::string& why);
bool lineAccepts(const ValueRef& v, std::string& why);                 // the data window would take a value here
bool valueAccepted(const ValueRef& v, double shown, std::string& why);  // and this value

}  // namespace studyinternal
