// The engine's one way to the user: messages, questions, error codes,
// diagnostic lines and the abandoning of a calculation.
#include "notify/notify.h"

#include <cstdarg>
#include <cstring>


namespace {

constexpr int kMaxShownTexts = 64;           // distinct texts one calculation remembers; more are shown again
constexpr int kShownTextSize = 160;

const Notifier* gNotifier = nullptr;
FILE* gDiagnosticStream = nullptr;           // nullptr: diagnostics go nowhere

// Open QuietNotifications: messages, and diagnostics.
int gQuietMessages = 0;
long gNotificationsRaised = 0;  // see notificationsRaised
long gNotificationsShown = 0;   // see notificationsShown
int gQuietDiagnostics = 0;

// Texts shown in the open calculation, in order.
int gScopeDepth = 0;
int gShownCount = 0;
char gShown[kMaxShownTexts][kShownTextSize];

// true when the text was already shown in this calculation; otherwise it is noted
bool alreadyShown(const char* text) {
  // Outside a CalculationScope nothing is remembered, so a repeated text is shown every time.
  if (gScopeDepth <= 0) return false;
  // Stored copies are cut to 159 characters plus the NUL, so only that many are compared; a longer
  // text still matches its own copy, and two texts that differ only later count as one.
  for (int i = 0; i < gShownCount; ++i)
    if (std::strncmp(gShown[i], text, kShownTextSize - 1) == 0) return true;
  // Once 64 texts are held, a further one is not noted, so it is reported as new each time it
  // comes.
  if (gShownCount < kMaxShownTexts) std::snprintf(gShown[gShownCount++], kShownTextSize, "%s", text);
  return false;
}

void collectText(MessageCollector& c, const char* text) {
  if (c.count >= kMaxCollectedMessages) {
    ++c.dropped;
    return;
  }
  std::snprintf(c.texts[c.count++], kCollectedMessageSize, "%s", text);
}

}  // namespace

void setNotifier(const Notifier* notifier) { gNotifier = notifier; }

const Notifier* currentNotifier() { return gNotifier; }
long notificationsRaised() { return gNotificationsRaised; }
long notificationsShown() { return gNotificationsShown; }

Notifier collectingNotifier(MessageCollector& collector) {
  Notifier n{};
  // A lambda without captures converts to the plain function pointer Notifier needs; the collector
  // travels through context instead, so it must outlive the notifier.
  n.message = [](const char* text, void* context) { collectText(*static_cast<MessageCollector*>(context), text); };
  n.question = [](const char* text, void* context) {
    auto& c = *static_cast<MessageCollector*>(context);
    collectText(c, text);
    return c.questionAnswer;
  };
  n.diagnostic = nullptr;
  n.context = &collector;
  return n;
}

void clearCollector(MessageCollector& collector) {
  collector.count = 0;
  collector.dropped = 0;
  collector.texts[0][0] = '\0';
  collector.questionAnswer = 1;
}

// setNotifier keeps only the pointer, so both arguments must stay alive while this notifier is
// installed.
void collectMessages(MessageCollector& collector, Notifier& notifier) {
  clearCollector(collector);
  notifier = collectingNotifier(collector);
  setNotifier(&notifier);
}

void notifyMessage(const char* text, int code) {
  ++gNotificationsRaised;
  if (gQuietMessages > 0) return;
  const char* shown = text ? text : "";
  // Returning here also skips recordError, which keeps a repeated message from logging its code
  // twice in one calculation.
  if (alreadyShown(shown)) return;
  ++gNotificationsShown;
  if (gNotifier && gNotifier->message) gNotifier->message(shown, gNotifier->context);
  if (code >= 0) recordError(code);
}

void notifyNote(const char* text) {
  ++gNotificationsRaised;
  if (gQuietMessages > 0) return;
  const char* shown = text ? text : "";
  // This test comes before alreadyShown: had the text been noted here first, notifyMessage would
  // take it for a repeat and drop it.
  if (!gNotifier || !gNotifier->note) {
    notifyMessage(shown);
    return;
  }
  if (alreadyShown(shown)) return;
  ++gNotificationsShown;
  gNotifier->note(shown, gNotifier->context);
}

// Neither QuietNotifications nor the shown texts hold a question back, since the caller needs an
// answer.
int notifyQuestion(const char* text) {
  ++gNotificationsRaised;
  ++gNotificationsShown;
  const char* asked = text ? text : "";
  if (gNotifier && gNotifier->question) return gNotifier->question(asked, gNotifier->context);
  return 1;
}

void setDiagnosticStream(FILE* stream) { gDiagnosticStream = stream; }

void diagnostic(const char* format, ...) {
  ++gNotificationsRaised;
  if (gQuietDiagnostics > 0) return;
  char line[200];
  va_list args;
  va_start(args, format);
  // Cuts the line to 199 characters if the formatted text is longer.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (gNotifier && gNotifier->diagnostic) {
    gNotifier->diagnostic(line, gNotifier->context);
    return;
  }
  if (!gDiagnosticStream) return;  // nobody asked: the engine keeps quiet
  std::fprintf(gDiagnosticStream, "%s\n", line);
  std::fflush(gDiagnosticStream);
}

[[noreturn]] void abandonCalculation() {
  // The flag outlives the throw, so left raised it would make the next checkFloatingPoint abandon
  // a new calculation at once.
  clearFloatingPoint();
  throw CalcAbort{};
}

namespace notify_internal {
bool gNumericFault = false;  // a relation's result overflowed
}
using notify_internal::gNumericFault;

void noteNumericFault() { gNumericFault = true; }

bool numericFault() { return gNumericFault; }


void clearFloatingPoint() { gNumericFault = false; }

CalculationScope::CalculationScope() {
  // Only the step from depth 0 to 1 empties the list; a nested scope goes on with the texts its
  // outer one has shown.
  if (gScopeDepth++ == 0) gShownCount = 0;
}

CalculationScope::~CalculationScope() {
  // resetNotify may have zeroed the depth while a scope was alive; going to -1 would keep the next
  // outermost scope from emptying the list.
  if (gScopeDepth > 0) --gScopeDepth;
}

QuietNotifications::QuietNotifications(bool diagnosticsToo) : diagnostics_(diagnosticsToo) {
  ++gQuietMessages;
  if (diagnostics_) ++gQuietDiagnostics;
}

QuietNotifications::~QuietNotifications() {
  if (gQuietMessages > 0) --gQuietMessages;
  // diagnostics_ holds what the constructor was asked, so only a count it raised is lowered.
  if (diagnostics_ && gQuietDiagnostics > 0) --gQuietDiagnostics;
}

// The raised and shown totals and the numeric fault keep their values.
void resetNotify() {
  gQuietMessages = 0;
  gQuietDiagnostics = 0;
  gScopeDepth = 0;
  gShownCount = 0;
  gDiagnosticStream = nullptr;
}
