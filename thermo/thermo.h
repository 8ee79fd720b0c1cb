// Thermodynamic property engine: mixture constants and caloric properties,
// the completion of one state, the cubic and linear solvers, the steady-flow
// energy balance, the Rayleigh process and the path end-state iteration.
//
// Property operations take a temperature in K and a state index (the state's
// mixture cache, set up by setUpMixture). Values are stored as float; the
// arithmetic inside runs in double.
#pragma once

#include <cstdint>
