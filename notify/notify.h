// How the engine reaches the user: it shows a message, asks an OK/CANCEL
// question, records an error code, gives a diagnostic line or abandons the
// calculation, and only through these operations. A client (the GUI, kxcalc,
// an embedding program) installs a Notifier that decides what a message and a
// question become; without one, messages are dropped and questions are
// answered OK. Diagnostic lines go nowhere unless the client asks for them
// (a Notifier's diagnostic hook, or a stream).
#pragma once

#include <cstdint>
#include <cstdio>

// ===========================================================================
// The client's side
// ===========================================================================
struct Notifier {
  void (*message)(const char* text, void* context);   // show a message (acknowledged when it returns)
  int (*question)(const char* text, void* context);   // ask: 1 OK, 0 CANCEL, -1 could not be asked
  void (*diagnostic)(const char* line, void* context);  // one internal-check line ("ERR 47"), no line end; nullptr: the stream, if any
  void* context;                                      // handed to every call
  void (*note)(const char* text, void* context) = nullptr;  // a note that stops nothing ("T is outside the cp data"); nullptr: shown as a message
};
void setNotifier(const Notifier* notifier);  // install (kept by pointer; nullptr: the default above)
const Notifier* currentNotifier();           // the one installed, or nullptr

// A ready-made client that keeps every text in order (kxcalc, tests, embedding programs).
constexpr int kMaxCollectedMessages = 64;    // further texts are counted but not kept
constexpr int kCollectedMessageSize = 160;   // bytes per text, NUL included
struct MessageCollector {
  int count;                                 // texts kept
  int dropped;                               // texts beyond kMaxCollectedMessages
  char texts[kMaxCollectedMessages][kCollectedMessageSize];
  int questionAnswer;                        // what every question is answered (1 OK by default)
};
Notifier collectingNotifier(MessageCollector& collector);  // a Notifier filling `collector`
void clearCollector(MessageCollector& collector);          // empty, questions answered OK
void collectMessages(MessageCollector& collector, Notifier& notifier);  // clear the collector, make `notifier` fill it, install it

// ===========================================================================
// The engine's side
// ===========================================================================
void notifyMessage(const char* text, int code = -1);  // show a message, then record code (>= 0); within a calculation each text once
void notifyNote(const char* text);           // a note that stops nothing: the notifier's note, else a message; within a calculation each text once
int notifyQuestion(const char* text);        // ask OK/CANCEL: 1 OK, 0 CANCEL, -1 not asked
void diagnostic(const char* format, ...);    // a formatted internal-check line, to the notifier's hook or the diagnostic stream
void setDiagnosticStream(FILE* stream);      // where diagnostics go without a notifier hook (nullptr: nowhere, the default)
long notificationsRaised();                  // messages, notes, questions and diagnostics raised so far, shown or not
long notificationsShown();                   // messages, notes and questions shown so far (not kept quiet, not already shown in the calculation)

struct CalcAbort {};                         // thrown by abandonCalculation; the caller that started the calculation catches it
[[noreturn]] void abandonCalculation();      // leave the calculation (the numeric fault cleared first)
// Floating-point faults are the engine's own record, not the processor's
// exception flags (which WebAssembly lacks): a relation whose result
// overflows (an infinity, or beyond the float range where a float is
// returned) raises the fault, and the driver tests it after every relation.
// A NaN is the engine's "no value": it determines nothing and raises nothing.
void noteNumericFault();                     // raise the fault (it stays raised until cleared)
bool numericFault();                         // raised since the last clear
namespace notify_internal {
extern bool gNumericFault;                   // the fault's flag (notify.cpp); read inline by checkFloatingPoint
}
inline void checkFloatingPoint() {           // abandonCalculation when the numeric fault is raised
  if (notify_internal::gNumericFault) abandonCalculation();
}
void clearFloatingPoint();                   // lower the numeric fault

// One Calculate (the flow network and the driver together): within it each
// distinct message is shown once, in the order first met, and its code
// recorded once. Scopes nest; the outermost one counts.
class CalculationScope {
 public:
  CalculationScope();
  ~CalculationScope();
  CalculationScope(const CalculationScope&) = delete;
  CalculationScope& operator=(const CalculationScope&) = delete;
};
void resetNotify();                          // no open calculation, diagnostics nowhere (the notifier stays)

// While one lives, messages (with their codes) and, when asked, diagnostic
// lines are dropped: trial evaluations of a search speak about guesses, not
// about the user's data. Nests.
class QuietNotifications {
 public:
  explicit QuietNotifications(bool diagnosticsToo);
  ~QuietNotifications();
  QuietNotifications(const QuietNotifications&) = delete;
  QuietNotifications& operator=(const QuietNotifications&) = delete;

 private:
  bool diagnostics_;
};

// ===========================================================================
// Message texts that more than one place shows or reads back
// ===========================================================================
namespace msg {
constexpr const char* kUnrealisticData = "Unrealistic data set.";                 // an abandoned calculation
constexpr const char* kOutOfMemory = "Out of memory!";                           // a table of the network is full
constexpr const char* kSpeciesOverSpecified = "Species over-specified in state %d";    // with the state's number
constexpr const char* kSpeciesUnderSpecified = "Species under-specified in state %d";  // with the state's number
}  // namespace msg

// ===========================================================================
// Error log (notify_errorlog.cpp): the five most recent error codes and their suggestions
// ===========================================================================
struct ErrorLog {
  int16_t count;                           // 0..5
  int16_t codes[5];                        // codes[0] the most recent
};
extern ErrorLog gErrorLog;
void resetErrorLog();                     // empty log
int recordError(int code);                 // store a code 0..18 as the most recent; returns it
const char* errorSuggestion(int code);     // the suggestion text of a code ("" outside 0..18)
long errorsRecorded();                     // how many codes were recorded since the log was emptied

