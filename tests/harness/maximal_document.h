// The largest diagram the document holds that still calculates without a
// message: 30 states and 30 processes of steady flow, every process type,
// two Mixer junctions, a Reactor burning methane in air and a split of the
// air source. The tests, the benchmarks and the whole-program runs share it.
//
//   kxtest::buildMaximalDocument();        // into gDoc, nothing calculated yet
//   solveNetwork(); calculate();           // fills every state and process
//   kxtest::writeMaximalDocument(path);    // the same diagram as a document file
#pragma once

#include <string>

namespace kxtest {

constexpr int kMaximalDocumentReactor = 14;   // the Reactor process
void buildMaximalDocument();                     // fresh document (initDocument), diagram laid out, user data only
bool writeMaximalDocument(const std::string& path);  // buildMaximalDocument, then written as a document file

}  // namespace kxtest
