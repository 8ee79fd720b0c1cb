// Numbers as text with '.', whatever the locale a host program has set (a
// decimal comma would otherwise cut the decimals off), read and written in
// one place for the document files' JSON form, the reports, the studies,
// the charts and the rules' messages.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>

// Writes v into [first, last) in `form` with `precision` digits (fixed and
// scientific: after the point; general: significant); returns the end of
// the text (not terminated). The buffer must hold the text (64 bytes do).
char* writeNumber(char* first, char* last, double v, std::chars_format form, int precision);
std::string numberText(double v, std::chars_format form, int precision);  // the same as a string
// Writes the shortest decimal that reads back as v (the nearest to v of
// those), plain or with an exponent ("0.85", "1e+20", "1.5e-07"); returns
// the end of the text (not terminated). v finite; 32 bytes hold the text.
char* writeShortest(char* first, char* last, float v);
// printf's "%W.Pe" (plus: "%+W.Pe") of v with '.' as the point, into out
// (terminated; 64 bytes hold it): the data windows' and dialogs' values.
void scientificText(char* out, size_t capacity, double v, int width, int precision, bool plus);
double nearestShortest(float v);             // the double nearest the shortest decimal that reads back as v (0.85f -> 0.85)
// Reads a whole number text ('.' as the point, an optional sign); false when
// [first, last) is not one number from end to end.
bool readNumber(const char* first, const char* last, double& out);
// Reads the number at the start of [first, last) (an optional sign, digits
// with an optional '.' and exponent: "1.5e3" of "1.5e3 kPa"); the end of its
// text, or nullptr when no finite number starts there.
const char* readNumberPrefix(const char* first, const char* last, double& out);
