// Saving a document: the whole replacing write (a unique temporary file, the
// bytes, flush, fsync, rename) against the bytes alone written into an open
// file, so that what the sync and the rename cost is seen on its own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/document.h"
#include "harness/harness.h"
#include "ui/data_fixture.h"

namespace {

void BM_SaveDocumentReplacing(benchmark::State& state) {
  kxtest::TempFolder folder;
  initDocument();
  kxdata::braytonChainRecords();
  const std::string path = folder.file("cycle.kx1");
  for (auto _ : state)
    if (writeDocument(path.c_str()) != 1) state.SkipWithError("the save failed");
  state.counters["saves"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SaveDocumentReplacing)->Unit(benchmark::kMicrosecond);

void BM_SaveDocumentBytesOnly(benchmark::State& state) {
  kxtest::TempFolder folder;
  initDocument();
  kxdata::braytonChainRecords();
  std::vector<uint8_t> bytes(kMaxDocumentFileBytes);
  const std::string path = folder.file("cycle.kx1");
  for (auto _ : state) {
    const int size = encodeDocument(gDoc, bytes.data(), kMaxDocumentFileBytes);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, static_cast<size_t>(size), f);
    std::fclose(f);
  }
}
BENCHMARK(BM_SaveDocumentBytesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
