// The ASCII reports, compared line for line with texts worked out by hand for
// the small diagram of the fixture. In the golden texts '|' marks where the
// delimiter goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "document/files_fixture.h"
#include "reports/reports.h"

using namespace files_test;

namespace {

// Checks the text reports that are written from the global document gDoc. Before a test the
// fixture fills gDoc with the small diagram; the test may then change some fields, has write()
// produce a report in a temporary folder and gets the file back as one string. That string is
// compared whole with a golden text, into which withDelimiter() has put the real delimiter, or
// searched for single lines with hasLine(). Because gDoc is global, a change has to come before
// the write() that should show it, and the document is reset after the test.
constexpr const char* kTime = "Wed Jan 02 02:03:55 1980";

class AsciiReport : public ::testing::Test {
 protected:
  void SetUp() override { buildSmallDiagram(); }
  void TearDown() override { initDocument(); }

  // Picks the writer by kind; a kind that is neither StateProcess nor FlowSummary goes to the
  // work/heat writer. Unless the writer returns 1 the result is "(not written)", which matches no
  // golden text. The file name is fixed, so a test can look for report.txt itself.
  std::string write(ReportKind kind, bool tab, bool landscape) {
    std::string path = dir.file("report.txt");
    ReportFormat format;
    format.tabDelimited = tab;
    format.landscape = landscape;
    // A fixed time in place of the clock; the "Time:" line of kHeader repeats this text and has to
    // change with it.
    format.timeText = kTime;
    int written = kind == ReportKind::StateProcess ? writeStateProcessReport(path.c_str(), format)
                  : kind == ReportKind::FlowSummary ? writeFlowSummaryReport(path.c_str(), format)
                                                    : writeWorkHeatReport(path.c_str(), format);
    return written == 1 ? readText(path) : "(not written)";
  }
  TempDir dir;
};

// Replaces each '|' of a golden text, so a '|' can't stand for itself there. With the two-space
// delimiter a value column takes 2 + 11 = 13 characters, with a tab 1 + 11 = 12.
std::string withDelimiter(std::string golden, const char* delimiter) {
  std::string out;
  for (char c : golden) out += c == '|' ? std::string(delimiter) : std::string(1, c);
  return out;
}

// The five lines in front of each body, the blank one included. They hold no '|' and are therefore
// joined on without going through withDelimiter().
const char* const kHeader =
    "Kalvex v1.00\n"
    "File: cycle.kx1\n"
    "Time: Wed Jan 02 02:03:55 1980\n"
    "Flow Type: SSSF\n"
    "\n";

// Labels are padded to 21 characters, except "Process Type", which takes 22; values are 11 wide.
// Blank, "?" and "N/A" fill the same 11 characters, so the columns stay aligned where there is no
// number.
const char* const kStateProcessBody =
    "State Parameters\n"
    "\n"
    "State #              |          0|          1|          2\n"
    "Pressure[Pa]         |  1.000e+05|  5.000e+05|  5.000e+05\n"
    "Temp    [Kelvin]     |  3.000e+02|  4.800e+02|  1.200e+03\n"
    "Volume  [m3/kg]      |  8.611e-01|  0.000e+00|  0.000e+00\n"
    "Enthalpy[J/kg]       |  0.000e+00|  0.000e+00|  0.000e+00\n"
    "IntEnerg[J/kg]       |  0.000e+00|  0.000e+00|  0.000e+00\n"
    "Entropy [J/kg/K]     |  0.000e+00|  0.000e+00|  0.000e+00\n"
    "Avail   [J/kg]       |  0.000e+00|  0.000e+00|  0.000e+00\n"
    "Velocity[m/s]        |  0.000e+00|  0.000e+00|  0.000e+00\n"
    "VolRate [m3/s]       |  0.000e+00|  0.000e+00|  0.000e+00\n"
    "Area    [m2]         |  0.000e+00|  0.000e+00|  0.000e+00\n"
    "Composition:\n"
    "     AiR             |  1.000e+00|  9.000e-01|          ?\n"
    "     H2O             |           |          ?|          ?\n"
    "\n"
    "Process Parameters\n"
    "\n"
    "Process #            |          0|          1\n"
    "Inlet State#         |          0|          1\n"
    "Exit  State#         |          1|          2\n"
    "Process Type          |Compressor |Isobaric   \n"
    "Work    [J/kg]       | -1.800e+05|  0.000e+00\n"
    "Heat    [J/kg]       |  0.000e+00|  7.500e+05\n"
    "TSnk/Src[Kelvin]     |  2.980e+02|  1.500e+03\n"
    "Effic/PolytropVal[1] |  8.500e-01|        N/A\n"
    "MoleRate[kg-mole/s]  |  1.000e+00|  1.000e+00\n"
    "MassRate[kg/s]       |  2.900e+01|  2.900e+01\n"
    "VolRate [SCMS]       |  2.400e+01|  2.400e+01\n";

// One column per process, with the limits taken over its two end states: process 0 runs from 1e5
// to 5e5 Pa and from 300 to 480 K. The composition agrees with the inlet state: process 1 shows
// the 0.9 of state 1, not the "?" of state 2.
const char* const kFlowSummaryBody =
    "Process Flow Summary\n"
    "\n"
    "Process #            |          0|          1\n"
    "Inlet State#         |          0|          1\n"
    "Exit  State#         |          1|          2\n"
    "Process Type          |Compressor |Isobaric   \n"
    "Max Press[Pa]        |  5.000e+05|  5.000e+05\n"
    "Min Press[Pa]        |  1.000e+05|  5.000e+05\n"
    "Max Temp[Kelvin]     |  4.800e+02|  1.200e+03\n"
    "Min Temp[Kelvin]     |  3.000e+02|  4.800e+02\n"
    "Work    [J/kg]       | -1.800e+05|  0.000e+00\n"
    "Heat    [J/kg]       |  0.000e+00|  7.500e+05\n"
    "TSnk/Src[Kelvin]     |  2.980e+02|  1.500e+03\n"
    "MoleRate[kg-mole/s]  |  1.000e+00|  1.000e+00\n"
    "MassRate[kg/s]       |  2.900e+01|  2.900e+01\n"
    "VolRate [SCMS]       |  2.400e+01|  2.400e+01\n"
    "Composition:\n"
    "     AiR             |  1.000e+00|  9.000e-01\n"
    "     H2O             |           |          ?\n";

// work in 180000 J/kg, heat in 750000 J/kg, per the 29 kg/s from the source
const char* const kWorkHeatBody =
    "Work/Heat Summary\n"
    "Work Input        [J/kg]      |180000.000000\n"
    "Work Output       [J/kg]      |0.000000\n"
    "Net Work Output   [J/kg]      |-180000.000000\n"
    "Heat Input        [J/kg]      |750000.000000\n"
    "Heat Output       [J/kg]      |0.000000\n"
    "Net Heat Input    [J/kg]      |750000.000000\n"
    "Overall Efficiency[1]         |-0.240000\n"
    "Total Mole Rate   [kg-mole/s] |1.000000\n"
    "Total Mass Rate   [kg/s]      |29.000000\n"
    "Volume Rate       [SCMS]      |24.000000\n";

// Blank lines are kept as empty strings, so an index is the line's position in the report. The
// newline at the end of the text adds no extra element.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Compares whole lines, not parts of them: padding, delimiter and trailing blanks must match too.
bool hasLine(const std::string& text, const std::string& line) {
  std::vector<std::string> all = lines(text);
  return std::find(all.begin(), all.end(), line) != all.end();
}

}  // namespace

// The same golden text serves both widths, because three states and two processes fit into one
// block even on a page of four columns.
TEST_F(AsciiReport, StateProcessDataInBothDelimitersAndWidths) {
  for (bool tab : {false, true}) {
    for (bool landscape : {false, true}) {
      const char* delimiter = tab ? "\t" : "  ";
      EXPECT_EQ(write(ReportKind::StateProcess, tab, landscape),
                kHeader + withDelimiter(kStateProcessBody, delimiter))
          << (tab ? "tab" : "space") << (landscape ? " landscape" : " page");
    }
  }
}

// The efficiency every machine stores and uses is printed; the polytropic
// value shares its row; the other types have neither.
TEST_F(AsciiReport, EveryMachineEfficiencyIsPrinted) {
  const struct {
    int16_t type;
    bool shown;
  } cases[] = {{kCompressor, true}, {kTurbine, true},  {kNozzle, true},     {kDiffuser, true},
               {kPolytropic, true}, {kIsobaric, false}, {kIrreversible, false}, {kRayleigh, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(processTypeName(c.type));
    gDoc.processes[1].type = c.type;
    gDoc.processes[1].var[kEff] = 0.95f;
    // Value and status are set for the types without an efficiency as well, so their "N/A" comes
    // from the type and not from a missing value. Process 0 stays the compressor with 0.85.
    gDoc.processes[1].varStatus[kEff] = kUser;
    const std::string expected = std::string("Effic/PolytropVal[1] \t  8.500e-01\t") + (c.shown ? "  9.500e-01" : "        N/A");
    EXPECT_TRUE(hasLine(write(ReportKind::StateProcess, true, false), expected));
  }
}

TEST_F(AsciiReport, FlowSummary) {
  EXPECT_EQ(write(ReportKind::FlowSummary, false, false), kHeader + withDelimiter(kFlowSummaryBody, "  "));
  EXPECT_EQ(write(ReportKind::FlowSummary, true, false), kHeader + withDelimiter(kFlowSummaryBody, "\t"));
}

TEST_F(AsciiReport, WorkHeatSummaryWithAndWithoutHeatInput) {
  EXPECT_EQ(write(ReportKind::WorkHeat, false, false), kHeader + withDelimiter(kWorkHeatBody, "  "));
  gDoc.processes[1].var[kQ] = -750000.0f;  // heat rejected instead
  std::string text = write(ReportKind::WorkHeat, true, false);
  EXPECT_TRUE(hasLine(text, "Heat Input        [J/kg]      \t0.000000"));
  EXPECT_TRUE(hasLine(text, "Heat Output       [J/kg]      \t750000.000000"));
  EXPECT_TRUE(hasLine(text, "Net Heat Input    [J/kg]      \t-750000.000000"));
  // The efficiency is net work output over heat input: -180000 / 750000 = -0.24 in the golden
  // text. With the heat rejected the input is 0, and "N/A" takes the place of the quotient.
  EXPECT_TRUE(hasLine(text, "Overall Efficiency[1]         \tN/A"));
}

TEST_F(AsciiReport, WorkHeatWithoutMassFlowWritesNoFile) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas capture nothing and change the global
    // gDoc.
    void (*change)();
  };
  const Case cases[] = {
      {"a process without mass flow", [] { gDoc.processes[1].varStatus[kMA] = kUnknown; }},
      {"no process at all", [] { gDoc.processCount = 0; }},
      {"no process leaving a source", [] { gDoc.states[0].kind = kFreeState; }},
  };
  for (const Case& c : cases) {
    // Undoes the change of the case before; otherwise its missing data could cause the refusal
    // that this case is meant to cause.
    buildSmallDiagram();
    c.change();
    MessageLog log;
    EXPECT_EQ(write(ReportKind::WorkHeat, false, false), "(not written)") << c.what;
    // A refused report must not leave an empty file behind either. Nothing else in this test
    // writes report.txt, so its existence can only come from the refused call.
    EXPECT_FALSE(std::filesystem::exists(dir.file("report.txt"))) << c.what;
    EXPECT_EQ(log.shown(), std::vector<std::string>{"Can't evaluate Work/Heat. Missing mass flow data."}) << c.what;
  }
}

TEST_F(AsciiReport, EnglishUnits) {
  // 0 selects the English units. The numbers in gDoc are left in SI, so the conversion has to
  // happen during writing: 0.8611 m3/kg comes out as 13.79 ft3/lbm.
  gDoc.units = 0;
  std::string text = write(ReportKind::StateProcess, false, false);
  // 1e5 Pa = 14.50 psia, 300 K = 540 R, -180000 J/kg = -77.33 BTU/lbm, 29 kg/s = 63.93 lbm/s;
  // mole fractions have no unit
  const char* const expected[] = {
      "Pressure[PSIA]           1.450e+01    7.252e+01    7.252e+01",
      "Temp    [Rankine]        5.400e+02    8.640e+02    2.160e+03",
      "Volume  [ft3/lbm]        1.379e+01    0.000e+00    0.000e+00",
      "Work    [BTU/lbm]       -7.733e+01    0.000e+00",
      "TSnk/Src[Rankine]        5.364e+02    2.700e+03",
      "Effic/PolytropVal[1]     8.500e-01          N/A",
      "MoleRate[lbm-mole/s]     2.205e+00    2.205e+00",
      "MassRate[lbm/s]          6.393e+01    6.393e+01",
      "VolRate [SCFH]           3.051e+06    3.051e+06",
      "     AiR                 1.000e+00    9.000e-01            ?",
  };
  for (const char* line : expected) EXPECT_TRUE(hasLine(text, line)) << line << "\n" << text;
}

TEST_F(AsciiReport, UnsteadyFlowShowsMotiveWorkAndItsLabels) {
  gDoc.flowType = kUSUF;
  // State 0 has to remain a source of some kind, because the work/heat report further down is
  // refused when no process leaves a source.
  gDoc.states[0].kind = kFiniteSource;
  // Called once the flow type is set, since the rows below need the USUF labels, such as "PdV
  // Work" for "Work" and "Mole" for "MoleRate".
  selectLabelTables();
  // A value found nowhere else in the diagram, so the "MotvWork" row can't pass by showing another
  // variable.
  gDoc.processes[0].var[kTW] = 1234.0f;
  std::string text = write(ReportKind::StateProcess, false, false);
  const char* const expected[] = {
      "Flow Type: USUF",
      "Volume  [m3]             0.000e+00    0.000e+00    0.000e+00",
      "PdV Work[J/kg]          -1.800e+05    0.000e+00",
      "MotvWork[J/kg]           1.234e+03    0.000e+00",
      "Mole    [kg-mole]        1.000e+00    1.000e+00",
      "Volume  [SCM]            2.400e+01    2.400e+01",
  };
  for (const char* line : expected) EXPECT_TRUE(hasLine(text, line)) << line << "\n" << text;
  std::string wq = write(ReportKind::WorkHeat, false, false);
  EXPECT_TRUE(hasLine(wq, "Total Moles       [kg-mole]     1.000000"));
  EXPECT_TRUE(hasLine(wq, "Total Mass        [kg]          29.000000"));
  EXPECT_TRUE(hasLine(wq, "Volume            [SCM]         24.000000"));
}

TEST_F(AsciiReport, BlocksOfFourOrTwentyColumns) {
  struct Case {
    int states;
    bool landscape;
    // The expected "State #" rows, one for each block of columns, so their number is also the
    // number of blocks.
    std::vector<std::string> stateRows;
  };
  // Five states need a second block on a page but not in landscape. Exactly four must not start an
  // empty second block, and no states give no such row at all.
  const Case cases[] = {
      {5, false, {"State #                          0            1            2            3", "State #                          4"}},
      {5, true, {"State #                          0            1            2            3            4"}},
      {4, false, {"State #                          0            1            2            3"}},
      {0, false, {}},
  };
  for (const Case& c : cases) {
    initDocument();
    gDoc.flowType = kSSSF;
    gDoc.stateCount = static_cast<int16_t>(c.states);
    for (int i = 0; i < c.states; ++i) gDoc.states[i].kind = kFreeState;
    std::vector<std::string> rows;
    // rfind() with position 0 tests for a prefix, which leaves out "Inlet State#", "Exit  State#"
    // and the heading "State Parameters".
    for (const std::string& line : lines(write(ReportKind::StateProcess, false, c.landscape)))
      if (line.rfind("State #", 0) == 0) rows.push_back(line);
    EXPECT_EQ(rows, c.stateRows) << c.states << (c.landscape ? " landscape" : " page");
  }
  // 21 processes in landscape: blocks 0..19 and 20
  buildSmallDiagram();
  gDoc.processCount = 21;
  // Processes 2 to 20 become copies of the heater, so the added columns hold real data.
  for (int i = 2; i < 21; ++i) gDoc.processes[i] = gDoc.processes[1];
  int blocks = 0;
  for (const std::string& line : lines(write(ReportKind::FlowSummary, false, true)))
    if (line.rfind("Process #", 0) == 0) {
      ++blocks;
      // The label takes 21 characters and a column 13: the first block is 21 + 20 * 13 = 281 long,
      // the second, with one process, 21 + 13 = 34.
      EXPECT_EQ(line.size(), blocks == 1 ? 21u + 20 * 13 : 21u + 13);
    }
  EXPECT_EQ(blocks, 2);
}

TEST_F(AsciiReport, DocumentWithoutNameAndStreamOutput) {
  gDoc.fileName[0] = '\0';
  std::string path = dir.file("stream.txt");
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  ReportFormat format;
  format.timeText = kTime;
  EXPECT_EQ(writeReport(f, ReportKind::StateProcess, format), 1);
  // The stream belongs to the caller, and closing it flushes the text to the file before it is
  // read back.
  std::fclose(f);
  std::vector<std::string> all = lines(readText(path));
  ASSERT_GE(all.size(), 4u);
  // Without a name the "File:" line turns into an empty line instead of vanishing, so the time
  // stays at index 2.
  EXPECT_EQ(all[1], "");
  EXPECT_EQ(all[2], "Time: Wed Jan 02 02:03:55 1980");
  // The folder doesn't exist, so the file can't be opened and the writer returns 0.
  EXPECT_EQ(writeStateProcessReport(dir.file("no/such/folder.txt").c_str(), format), 0);
}
