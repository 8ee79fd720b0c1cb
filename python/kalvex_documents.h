// Many documents over the engine's one: each Python document keeps its own
// copy of the engine's document state, and a call that needs the engine
// takes the engine lock and makes its document the resident one. A document
// stays resident until another one is needed, so a run of calls on one
// document copies nothing; a switch copies the document out and the other in
// (about 15 KB each way).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

struct DocState {
  Document doc;                  // the engine's document while another one is resident
  ErrorLog errorLog{};
  int16_t autoCalc = 1, entropyCheck = 0;
  std::vector<std::string> messages;  // what the last open, load or calculation said
  DocState();                    // a fresh document: built-in species, SI, nothing drawn
  ~DocState();
  DocState(const DocState&) = delete;
  DocState& operator=(const DocState&) = delete;
};
using DocPtr = std::shared_ptr<DocState>;

DocPtr copyDocState(const DocState& from);  // an independent copy (text labels duplicated)

// While one lives, the engine holds `d` and no other thread uses it. Diagnostic
// lines the engine gives meanwhile reach the receiver once the lock is released.
class EngineHold {
 public:
  explicit EngineHold(DocState& d);
  ~EngineHold();
  EngineHold(const EngineHold&) = delete;
  EngineHold& operator=(const EngineHold&) = delete;
  MessageCollector& messages();  // the engine's messages since clearMessages()
  void clearMessages();
  std::vector<std::string> collected() const;
};

void installEngineNotifier();  // once, when the module loads
void setDiagnosticsReceiver(void (*deliver)(const std::vector<std::string>& lines, void* context), void* context);
bool diagnosticsOn();
