// What the live user types into a value field: a number, wholly, and after
// it an optional unit the field knows ("100 kPa", "300 C", "1.2 bar"),
// converted to the unit the field shows; then the rules room decides whether
// the variable can hold it. The accepted value is written back as the short
// number text that the field stores, so that its recording replays to the
// same value.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/document.h"
#include "document/numbers.h"
#include "engine/engine_rules.h"
#include "ui/ui.h"

namespace {

constexpr int kMaxEntry = 64;

enum class Quantity { Pressure, Temperature, SpecificEnergy, Other };

struct UnitName {
  const char* name;
  double toSi;       // SI = value * toSi + offset
  double offset;
};

// Pressure to Pa, temperature to K, energy per mass to J/kg.
constexpr UnitName kPressureUnits[] = {{"pa", 1.0, 0.0},        {"kpa", 1e3, 0.0},         {"mpa", 1e6, 0.0},
                                       {"bar", 1e5, 0.0},       {"mbar", 100.0, 0.0},      {"atm", 101325.0, 0.0},
                                       {"psi", 6894.757, 0.0},  {"psia", 6894.757, 0.0}};
constexpr UnitName kTemperatureUnits[] = {{"k", 1.0, 0.0},          {"kelvin", 1.0, 0.0},
                                          {"c", 1.0, 273.15},       {"degc", 1.0, 273.15},
                                          {"f", 5.0 / 9.0, 459.67 * 5.0 / 9.0}, {"degf", 5.0 / 9.0, 459.67 * 5.0 / 9.0},
                                          {"r", 5.0 / 9.0, 0.0},    {"rankine", 5.0 / 9.0, 0.0}};
constexpr UnitName kEnergyUnits[] = {{"j/kg", 1.0, 0.0}, {"kj/kg", 1e3, 0.0}, {"mj/kg", 1e6, 0.0},
                                     {"btu/lbm", 2326.0, 0.0}};

Quantity quantityOf(bool process, int var) {
  if (process) {
    if (var == kTS) return Quantity::Temperature;
    if (var == kW || var == kTW || var == kQ) return Quantity::SpecificEnergy;
    return Quantity::Other;
  }
  if (var == kP) return Quantity::Pressure;
  if (var == kT) return Quantity::Temperature;
  if (var == kH || var == kU || var == kZ) return Quantity::SpecificEnergy;
  return Quantity::Other;
}

void lowerCase(char* s) {
  for (; *s; ++s)
    if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s - 'A' + 'a');
}

// The field's own unit as its label shows it ("[Pa]" -> "pa").
void ownUnit(bool process, int var, char* out, size_t capacity) {
  const char* label = unitsLabel(var, process);
  size_t n = 0;
  for (const char* c = label; *c && n + 1 < capacity; ++c)
    if (*c != '[' && *c != ']' && *c != ' ') out[n++] = *c;
  out[n] = '\0';
  lowerCase(out);
}

template <size_t N>
const UnitName* findUnit(const UnitName (&units)[N], const char* name) {
  for (const UnitName& u : units)
    if (std::strcmp(u.name, name) == 0) return &u;
  return nullptr;
}

}  // namespace

bool readEntryNumber(const char* text, double& value, char* unit, size_t unitCapacity) {
  const char* s = text;
  while (*s == ' ' || *s == '\t') ++s;
  const char* end = s + std::strlen(s);
  const char* after = readNumberPrefix(s, end, value);
  if (!after) return false;
  const char* u = after;
  while (*u == ' ' || *u == '\t') ++u;
  const char* uEnd = end;
  while (uEnd > u && (uEnd[-1] == ' ' || uEnd[-1] == '\t')) --uEnd;
  const size_t length = static_cast<size_t>(uEnd - u);
  if (length + 1 > unitCapacity) return false;
  // a unit is letters (and '/'), nothing else: "1,5" or "12abc3" is no number
  for (const char* c = u; c < uEnd; ++c)
    if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || *c == '/' || *c == '-' || *c == '3' ||
          *c == '2'))
      return false;
  if (length > 0 && !((*u >= 'a' && *u <= 'z') || (*u >= 'A' && *u <= 'Z'))) return false;
  std::memcpy(unit, u, length);
  unit[length] = '\0';
  lowerCase(unit);
  return true;
}

void shortestNumberText(double value, char* out, int capacity) {
  // the shortest text within the field that the field reads back as the
  // same float; else the most precise one that fits
  const float target = static_cast<float>(value);
  char best[48] = "";
  for (int precision = 1; precision <= 9; ++precision) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(target));
    if (static_cast<int>(std::strlen(text)) > capacity) break;
    std::snprintf(best, sizeof best, "%s", text);
    if (parseNumber(text) == target) break;
  }
  if (!best[0]) std::snprintf(best, sizeof best, "%.0e", static_cast<double>(target));
  std::snprintf(out, static_cast<size_t>(capacity) + 1, "%s", best);
}

bool acceptValueEntry(bool process, int index, int var, char* text, int capacity, char* why, int whyCapacity) {
  char unit[kMaxEntry];
  double value = 0.0;
  if (!readEntryNumber(text, value, unit, sizeof unit)) {
    std::snprintf(why, static_cast<size_t>(whyCapacity), "\"%s\" is not a number.", text);
    return false;
  }
  double si = 0.0;
  if (unit[0] == '\0') {
    si = value * static_cast<double>(toSiFactor(var, process));
  } else {
    char own[32];
    ownUnit(process, var, own, sizeof own);
    const UnitName* u = nullptr;
    switch (quantityOf(process, var)) {
      case Quantity::Pressure: u = findUnit(kPressureUnits, unit); break;
      case Quantity::Temperature: u = findUnit(kTemperatureUnits, unit); break;
      case Quantity::SpecificEnergy: u = findUnit(kEnergyUnits, unit); break;
      case Quantity::Other: break;
    }
    if (u) {
      si = value * u->toSi + u->offset;
    } else if (std::strcmp(unit, own) == 0) {
      si = value * static_cast<double>(toSiFactor(var, process));
    } else {
      std::snprintf(why, static_cast<size_t>(whyCapacity), "Unknown unit \"%s\" for %s %s.", unit,
                    varLabel(var, process), unitsLabel(var, process));
      return false;
    }
  }
  const double shown = si * static_cast<double>(toDisplayFactor(var, process));
  char stored[48];
  shortestNumberText(shown, stored, capacity);
  // the value as the field will store it, asked of the rules room
  const double storedSi = static_cast<double>(parseNumber(stored)) * static_cast<double>(toSiFactor(var, process));
  std::string reason;
  if (!valueInRange(process, index, var, storedSi, &reason)) {
    std::snprintf(why, static_cast<size_t>(whyCapacity), "%s", reason.c_str());
    return false;
  }
  std::snprintf(text, static_cast<size_t>(capacity) + 1, "%s", stored);
  return true;
}

bool acceptPlainNumber(char* text, int capacity, double low, double high, char* why, int whyCapacity) {
  char unit[kMaxEntry];
  double value = 0.0;
  if (!readEntryNumber(text, value, unit, sizeof unit) || unit[0] != '\0') {
    std::snprintf(why, static_cast<size_t>(whyCapacity), "\"%s\" is not a number.", text);
    return false;
  }
  if (value < low || value > high) {
    std::snprintf(why, static_cast<size_t>(whyCapacity), "%g is not between %g and %g.", value, low, high);
    return false;
  }
  char stored[48];
  shortestNumberText(value, stored, capacity);
  std::snprintf(text, static_cast<size_t>(capacity) + 1, "%s", stored);
  return true;
}
