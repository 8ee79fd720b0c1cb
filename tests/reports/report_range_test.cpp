// Reports of values near the top of the float range: converted to units with
// a factor above one, and summed over large mass flows, they are still
// written as numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "document/files_fixture.h"
#include "reports/reports.h"

namespace {

std::string report(ReportKind kind) {
  FILE* f = std::tmpfile();
  if (!f) return "(no temporary file)";
  ReportFormat format;
  std::string text = writeReport(f, kind, format) == 1 ? "" : "(not written)";
  std::rewind(f);
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return text;
}

bool hasLine(const std::string& text, const std::string& line) {
  return text.find("\n" + line + "\n") != std::string::npos;
}

TEST(ReportRange, LargeValuesStayNumbers) {
  files_test::buildSmallDiagram();
  gDoc.units = 0;
  gDoc.states[2].var[kT] = 3e38f;        // 5.4e38 R
  gDoc.processes[1].var[kMO] = 3e38f;    // 6.6e38 lbm-mole/s
  std::string data = report(ReportKind::StateProcess);
  EXPECT_EQ(data.find("inf"), std::string::npos) << data;
  EXPECT_TRUE(hasLine(data, "Temp    [Rankine]        5.400e+02    8.640e+02    5.400e+38")) << data;
  EXPECT_NE(data.find("MoleRate[lbm-mole/s]     2.205e+00    6.614e+38"), std::string::npos) << data;
  std::string flow = report(ReportKind::FlowSummary);
  EXPECT_TRUE(hasLine(flow, "Max Temp[Rankine]        8.640e+02    5.400e+38")) << flow;

  // 3e37 J/kg over 29 kg/s: the product passes the float range, the value per kg does not
  gDoc.units = 1;
  gDoc.processes[1].var[kMO] = 1.0f;
  gDoc.processes[1].var[kQ] = 3e37f;
  std::string wq = report(ReportKind::WorkHeat);
  EXPECT_EQ(wq.find("inf"), std::string::npos) << wq;
  char heat[96];
  std::snprintf(heat, sizeof heat, "Heat Input        [J/kg]        %f", static_cast<double>(3e37f));
  EXPECT_TRUE(hasLine(wq, heat)) << wq;
}

}  // namespace
