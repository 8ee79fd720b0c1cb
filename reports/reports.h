// Reports, plots and export: the three ASCII reports, the on-screen summary
// windows, the DXF export and the property plot.
#pragma once

#include <cstdint>
#include <cstdio>
