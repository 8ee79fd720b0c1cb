// A host program's decimal-comma locale changes nothing the engine reads or
// writes: sweep plans, sweep tables, JSON numbers and reports.
#include <clocale>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "reports/reports.h"
#include "study/study.h"
#include "study_fixture.h"

namespace {

using studytest::StudyTest;

// Switches to a decimal-comma locale for the life of the object (the test
// fixture makes one with localedef when the machine has none).
class CommaLocale {
 public:
  // The name is copied into a string because a later setlocale call may overwrite the storage
  // behind the returned pointer. If none of the names is installed, on_ stays false and the locale
  // stays as it was.
  CommaLocale() : before_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
      if (std::setlocale(LC_ALL, name)) {
        on_ = true;
        break;
      }
  }
  // Also runs when the test leaves the block early through GTEST_SKIP, so the following tests get
  // the earlier locale back.
  ~CommaLocale() { std::setlocale(LC_ALL, before_.c_str()); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool on() const { return on_ && std::localeconv()->decimal_point[0] == ','; }

 private:
  std::string before_;
  bool on_ = false;
};

// The stream is open for both writing and reading, so it must be rewound between the two. The loop
// ends at the first read that returns 0 bytes.
std::string written(const std::function<void(FILE*)>& write) {
  FILE* f = std::tmpfile();
  write(f);
  std::rewind(f);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return text;
}

struct Outputs {
  bool parsed = false;
  SweepPlan plan;
  std::string csv, svg, report, flows, workHeat;
};

Outputs everything() {
  Outputs o;
  std::string why;
  // The point in 1.5e5 matters: a reader that obeyed a comma locale would stop after the 1. If
  // parsing fails, csv and svg stay empty, so callers check parsed first.
  o.parsed = parseSweepPlan("state 1 P 1.5e5 2.5e5 3", false, o.plan, why);
  ValueRef w;
  parseValueRef("process 0 W", w, why);
  if (o.parsed) {
    const std::vector<SweepRow> rows = runSweep(o.plan, {w});
    o.csv = written([&](FILE* f) { writeSweepCsv(f, o.plan, {w}, rows); });
    o.svg = written([&](FILE* f) { writeSweepSvg(f, o.plan, {w}, rows); });
  }
  o.report = written([](FILE* f) { writeReport(f, ReportKind::StateProcess, ReportFormat{}); });
  o.flows = written([](FILE* f) { writeReport(f, ReportKind::FlowSummary, ReportFormat{}); });
  o.workHeat = written([](FILE* f) { writeReport(f, ReportKind::WorkHeat, ReportFormat{}); });
  return o;
}

TEST_F(StudyTest, ADecimalCommaLocaleChangesNothingReadOrWritten) {
  studytest::brayton();
  ASSERT_EQ(calculateDocument(), 1);
  const Outputs before = everything();
  ASSERT_TRUE(before.parsed);
  Outputs after;
  {
    // Lives until the end of this block, so the comparisons below run under the earlier locale;
    // the results outlive it because they are declared outside.
    const CommaLocale comma;
    if (!comma.on()) GTEST_SKIP() << "no decimal-comma locale (the test fixture makes one with localedef)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the C library writes commas now
    after = everything();
  }
  ASSERT_TRUE(after.parsed);
  EXPECT_EQ(after.plan.from, 1.5e5);
  EXPECT_EQ(after.plan.to, 2.5e5);
  EXPECT_EQ(after.csv, before.csv);
  EXPECT_EQ(after.svg, before.svg);
  EXPECT_EQ(after.report, before.report);
  EXPECT_EQ(after.flows, before.flows);
  EXPECT_EQ(after.workHeat, before.workHeat);
  // Equal texts would prove nothing about decimals if the report held none, so a point must occur
  // in it.
  EXPECT_NE(before.workHeat.find("."), std::string::npos);
}

}  // namespace
