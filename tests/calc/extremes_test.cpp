// Extreme and degenerate inputs through whole calculations: each process type
// in both analyses with one value at a time replaced by a huge, tiny, zero or
// negative number. Whatever the calculation makes of it, it ends (finished,
// stopped or abandoned) and never stores a NaN or an infinity.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calc/relations_fixture.h"

using namespace relations_fixture;

namespace {

constexpr float kExtremes[] = {1e30f, -1e30f, 3e38f, 1e-10f, -1e-10f, 1e-30f, 0.0f, -1.0f, 1.0f, 1e-5f};

constexpr int kSteadyTypes[] = {kCompressor, kTurbine,    kMixer,        kRayleigh, kIsobaric,
                                kIsothermal, kIsentropic, kIsochoric,    kPolytropic,
                                kIrreversible, kNozzle,   kDiffuser};
constexpr int kUnsteadyTypes[] = {kMixer, kIsobaric, kIsothermal, kIsentropic, kIsochoric, kPolytropic, kIrreversible};

// Hundreds of calculations with their warnings: the messages go to the
// fixture's collector, not to message boxes, so nothing beeps or waits.
class Extremes : public DiagramTest {
 protected:
  // Inlet 0 and exit 1 with a typical student's data, and process 0 between.
  void base(int type) {
    const int16_t source = gDoc.flowType == kSSSF ? kInfiniteSource : kFiniteSource;
    airState(0, {{kP, 2e5f}, {kT, 400.0f}, {kVe, 50.0f}, {kA, 0.01f}}, source);
    airState(1, {{kP, 1e5f}, {kVe, 20.0f}});
    process(0, type, 0, 1);
    giveProcess(0, kTS, 298.0f);
    giveProcess(0, kMO, 1.0f);
    giveProcess(0, kEff, 0.85f);
    if (type == kRayleigh || type == kIsobaric || type == kIrreversible) giveProcess(0, kQ, 5e4f);
    if (type == kIrreversible) giveProcess(0, kW, 1e4f);
    if (gDoc.flowType == kUSUF && type == kIrreversible) giveProcess(0, kTW, 0.0f);
  }
  static std::string nonFinite() {
    std::string where;
    for (int s = 0; s <= kScratch; ++s) {
      const StateRecord& r = gDoc.states[s];
      for (int v = 0; v < kStateVars; ++v)
        if (!std::isfinite(r.var[v])) where += " state " + std::to_string(s) + " var " + std::to_string(v);
      const float cache[] = {r.refVolume, r.refU, r.gasConst, r.moleWt, r.refH, r.refS, r.tMin, r.tMax};
      for (float c : cache)
        if (!std::isfinite(c)) where += " state " + std::to_string(s) + " mixture";
      for (const CompositionEntry& c : r.composition)
        if (!std::isfinite(c.fraction)) where += " state " + std::to_string(s) + " fraction";
    }
    for (int p = 0; p <= kScratch; ++p)
      for (int v = 0; v < kProcessVars; ++v)
        if (!std::isfinite(gDoc.processes[p].var[v]))
          where += " process " + std::to_string(p) + " var " + std::to_string(v);
    return where;
  }
  // Runs the calculation as Misc > Calculate does; an abandoned one is fine.
  static void run() {
    try {
      solveNetwork();
      calculate();
    } catch (const CalcAbort&) {
    }
  }
  void sweepType(int type) {
    for (float x : kExtremes) {
      for (int v = 0; v < kStateVars; ++v) {
        for (int s = 0; s < 2; ++s) {
          base(type);
          thermo_fixture::give(s, v, x);
          run();
          EXPECT_EQ(nonFinite(), "") << "type " << type << " state " << s << " var " << v << " = " << x;
        }
      }
      for (int v = 0; v < kProcessVars; ++v) {
        base(type);
        giveProcess(0, v, x);
        run();
        EXPECT_EQ(nonFinite(), "") << "type " << type << " process var " << v << " = " << x;
      }
    }
  }
};

TEST_F(Extremes, SteadyFlowNeverStoresANonFiniteValue) {
  for (int type : kSteadyTypes) sweepType(type);
}

TEST_F(Extremes, UniformFlowNeverStoresANonFiniteValue) {
  for (int type : kUnsteadyTypes) {
    gDoc.flowType = kUSUF;
    sweepType(type);
  }
}

// A compressor, heater and turbine in a row; the extremes at every state and process.
TEST_F(Extremes, ChainOfMachines) {
  auto chain = [] {
    airState(0, {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, kInfiniteSource);
    airState(1, {{kP, 1e6f}, {kVe, 0.0f}});
    airState(2, {{kT, 1400.0f}, {kVe, 0.0f}});
    airState(3, {{kP, 1e5f}, {kVe, 0.0f}});
    const int types[] = {kCompressor, kIsobaric, kTurbine};
    for (int p = 0; p < 3; ++p) {
      process(p, types[p], p, p + 1);
      giveProcess(p, kTS, 298.0f);
    }
    giveProcess(0, kQ, 0.0f, kPreset);
    giveProcess(2, kQ, 0.0f, kPreset);
    giveProcess(0, kEff, 0.85f);
    giveProcess(2, kEff, 0.9f);
    giveProcess(0, kMO, 1.0f);
  };
  for (float x : kExtremes) {
    for (int s = 0; s < 4; ++s)
      for (int v = 0; v < kStateVars; ++v) {
        chain();
        thermo_fixture::give(s, v, x);
        run();
        EXPECT_EQ(nonFinite(), "") << "state " << s << " var " << v << " = " << x;
      }
    for (int p = 0; p < 3; ++p)
      for (int v = 0; v < kProcessVars; ++v) {
        chain();
        giveProcess(p, v, x);
        run();
        EXPECT_EQ(nonFinite(), "") << "process " << p << " var " << v << " = " << x;
      }
  }
}

// A mixture of polynomial species valid from 50 K, given temperatures far
// below and above its range at either end.
TEST_F(Extremes, TemperaturesOutsideTheSpecieRange) {
  thermo_fixture::loadPolySpecies();
  for (int16_t flow : {kSSSF, kUSUF}) {
    gDoc.flowType = flow;
    for (int type : kSteadyTypes) {
      if (flow == kUSUF && (type == kCompressor || type == kTurbine || type == kRayleigh || type == kNozzle ||
                            type == kDiffuser))
        continue;
      for (float t : {20.0f, 1.0f, 1e-10f, 2e4f, 1e30f}) {
        for (int s = 0; s < 2; ++s) {
          base(type);
          for (int k = 0; k < 2; ++k) thermo_fixture::makeState(k, {{0, 0.79f}, {1, 0.21f}});
          thermo_fixture::give(0, kP, 2e5f);
          thermo_fixture::give(0, kT, s == 0 ? t : 400.0f);
          thermo_fixture::give(0, kVe, 50.0f);
          thermo_fixture::give(1, kP, 1e5f);
          if (s == 1) thermo_fixture::give(1, kT, t);
          run();
          EXPECT_EQ(nonFinite(), "") << "type " << type << " flow " << flow << " T = " << t << " at state " << s;
        }
      }
    }
  }
}

}  // namespace
