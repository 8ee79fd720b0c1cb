// The Kalvex engine as a library: the document, the property engine, the
// calculation and the report writers, with no window, no sound and no
// platform behind them. A program embeds it like this:
//
//   resetEngine();                                  // a fresh document and log
//   MessageCollector messages;                      // the texts the user would see
//   clearCollector(messages);
//   const Notifier notifier = collectingNotifier(messages);
//   setNotifier(&notifier);
//   int s0 = addState(kInfiniteSource, 100, 100);   // or loadDocument("cycle.kx1", reason, sizeof reason)
//   setStateValue(s0, kP, 100000.0f);               // SI, status 'U'
//   ...
//   int p = addProcess(kCompressor, s0, s1);
//   setProcessValue(p, kEff, 0.85f);
//   int result = calculateDocument();               // 1 finished, 0 stopped, -1 abandoned
//   float w = gDoc.processes[p].var[kW];            // values and statuses are read from gDoc
//   writeReport(stdout, ReportKind::StateProcess, ReportFormat{});
//
// Every stored value is SI (Pa, K, m3/kg, J/kg, J/kg/K, m/s, m3/s, m2, kg/s,
// kg-mole/s); each value carries a status letter: '?' unknown, 'U' given by
// the user, 'C' calculated, 'P' preset by the process type. Messages, questions,
// error codes and diagnostics reach the program only through engine/notify.h.
#pragma once

#include "calc/calc.h"
#include "document/document.h"
#include "engine/notify.h"
#include "reports/reports.h"
#include "thermo/thermo.h"

// ===========================================================================
// Whole-engine state
// ===========================================================================
void resetEngine();                          // document, error log, calculation options, open calculation to their start

// ===========================================================================
// Calculating
// ===========================================================================
int calculateAll();                          // Misc > Calculate: flow network then driver as one calculation; 1 finished, 0 stopped; throws CalcAbort when abandoned
int calculateDocument();                     // calculateAll with an abandon handled: -1 after "Unrealistic data set." and error code 0
