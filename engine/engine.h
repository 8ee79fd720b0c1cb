// The Kalvex engine as a library: the document, the property engine, the
// calculation and the report writers, with no window, no sound and no
// platform behind them. A program embeds it like this:
//
//   resetEngine();                                  // a fresh document and log
//   MessageCollector messages;                      // the texts the user would see
//   Notifier notifier;
//   collectMessages(messages, notifier);            // installed: the engine now reports to `messages`
//   int s0 = addSource(kInfiniteSource, 100, 100);  // or loadDocument("cycle.kx1"); lastReadFailure() says why not
//   setStateValue(s0, kP, 100000.0f);               // SI, status 'U'
//   ...
//   int p = addProcess(kCompressor, s0, -1, 160, 100);  // -1: a new exit state
//   setProcessValue(p, kEff, 0.85f);
//   int result = calculateDocument();               // 1 finished, 0 stopped, -1 abandoned
//   float w = gDoc.processes[p].var[kW];            // values and statuses are read from gDoc
//   writeReport(stdout, ReportKind::StateProcess, ReportFormat{});
//
// Every stored value is SI (Pa, K, m3/kg, J/kg, J/kg/K, m/s, m3/s, m2, kg/s,
// kg-mole/s); each value carries a status letter: '?' unknown, 'U' given by
// the user, 'C' calculated, 'P' preset by the process type. Messages, questions,
// error codes and diagnostics reach the program only through notify/notify.h.
#pragma once

#include "calc/calc.h"
#include "document/document.h"
#include "engine/engine_rules.h"
#include "notify/notify.h"
#include "reports/reports.h"
#include "thermo/thermo.h"

// ===========================================================================
// Whole-engine state
// ===========================================================================
void resetEngine();                          // document, error log, calculation options, open calculation to their start

// ===========================================================================
// Building a document in code (the editor's rules without the screen)
// ===========================================================================
// Positions are screen pixels of a 640x480 drawing area; they matter only for
// the saved layout. Every index is 0-based; -1 means refused.
int appendState(int kind, int x, int y);     // a state of that kind with nothing known; its index, -1 when the table is full
int addSource(int kind, int x, int y);       // kInfiniteSource (SSSF) or kFiniteSource (USUF) of pure specie 0; state index, -1 refused
int addProcess(int type, int inlet, int exit, int x, int y);  // a process from state `inlet` to `exit` (-1: a new state); process index, -1 refused
int addText(const char* text, int x, int y); // a text label; its index, -1 refused
int findSpecie(const char* name);            // index in the specie table, -1 when absent
int setComposition(int state, const int* species, const float* fractions, int count);  // the state's mole fractions ('U'); 1 set, 0 refused
int setStateValue(int state, int var, float value, int16_t status = kUser);      // SI value with its status; 1 stored, 0 refused
int setProcessValue(int process, int var, float value, int16_t status = kUser);  // SI value with its status (flow rates coupled); 1 stored, 0 refused
int clearValue(int kind, int index, int var); // kind 0 process, 1 state: back to unknown; 1 cleared, 0 refused

// ===========================================================================
// Reading a document
// ===========================================================================
int loadDocument(const char* path);          // readDocument after documentFileProblem; 1 loaded, 0 refused (lastReadFailure says why)

// ===========================================================================
// Calculating
// ===========================================================================
// A calculation first checks every given value (valueInRange: "State 0:
// pressure -1.000e+05 Pa is not positive." stops it), and afterwards every
// result against its relations (checkResults): a contradiction of the given
// values is named in a message, kept in the conflict list (conflictCount,
// conflictAt) and makes the result 0. No given value is changed.
int calculateAll();                          // Misc > Calculate: flow network then driver as one calculation; 1 finished, 0 stopped; throws CalcAbort when abandoned
int recalculate();                           // after a value was typed: the driver alone, with both checks; 1, 0 as above; throws CalcAbort
int calculateDocument();                     // calculateAll with an abandon handled: -1 after "Unrealistic data set." and error code 0
