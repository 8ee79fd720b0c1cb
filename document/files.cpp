// Document and species files.
//
// Both are little-endian: int16 integers, IEEE single floats, records written
// field by field in the order of their structs, with no padding and no
// checksum. A file is read whole into a bounded buffer, decoded into a staging
// image and checked there; the document (or the specie table) is replaced only
// by an image that passed every check, so a damaged file never leaves half a
// diagram behind. Saving writes a temporary file beside the target and renames
// it over the old one, so a failed save never destroys the previous file.
//
// Versions: a document file of version 1.0 ends with its specie records. One
// with a Reactor at chemical equilibrium carries version 1.1 and, after the
// specie records, the int16 count of processes and one int16 per process, 1
// for an equilibrium Reactor, 0 otherwise. A document without one is written
// as 1.0, byte for byte as before; a program that knows only 1.0 reads a 1.1
// file after its version note, with every Reactor burning to its listed
// products.
//
//   1. Byte codec
//   2. Record codecs
//   3. Checks
//   4. Document file
//   5. Species file
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/document.h"
#include "notify/notify.h"

namespace {

constexpr int kTitleSize = 100;
constexpr int kHeaderBytes = 126;             // title, version, scale, zoom, pans, flow type, 4 counts
constexpr int kStateBytes = 280;
constexpr int kProcessBytes = 58;
constexpr int kSpecieBytes = 70;
constexpr int kTextItemBytes = kTextBufferSize + 4;
constexpr int kSpecieNameSize = 30;
constexpr int kMaxDocumentBytes = kHeaderBytes + (kProcessBytes + 4) * kMaxProcesses +
                                  (kStateBytes + 4) * kMaxStates + (kTextItemBytes + 4) * kMaxTexts +
                                  kSpecieBytes * kMaxSpecies + 2 + 2 * kMaxProcesses;
static_assert(kMaxDocumentBytes == kMaxDocumentFileBytes, "the public size of a document file");
constexpr int kSpeciesHeaderBytes = 106;
constexpr int kMaxSpeciesBytes = kSpeciesHeaderBytes + kSpecieBytes * kMaxSpecies;
constexpr float kVersionTolerance = 1e-5f;
// Plausible view values: outside them the coordinate arithmetic would leave int range.
constexpr float kMinScreenScale = 0.1f, kMaxScreenScale = 10.0f;
constexpr float kZoomTolerance = 1e-4f;      // relative: rounding of a zoom stepped many times
// Earlier builds zoomed out by 0.7 a step and could save zooms below today's
// smallest (0.7^3 = 0.343); such a document opens at the smallest zoom.
constexpr float kOldestMinZoom = 0.1f;
constexpr int kWorldLimit = 1280;             // world square after the display adjustment
constexpr int kPathSize = kPathCapacity + 32;
constexpr int kReasonSize = 160;

// Message texts
constexpr const char* kVersionNote = "Note: File created with Kalvex version %3.2f";
constexpr const char* kTooMuchData = "File contains more data than this version permits";
constexpr const char* kSpeciesVersion = "Species file created with different Kalvex version.";
constexpr const char* kBadSpecies = "Bad or missing species data file.";
constexpr const char* kReplaceFile = "! Replace %s File?";

// Why the last document read refused its file: the first reason found.
char gReadFailure[kReasonSize];

// Keeps the first reason of a refusal; false, so that checks can return it.
bool refuse(const char* format, ...) {
  // The first reason is the most specific one. Later calls come from callers further out, and
  // their wording would hide the cause.
  if (gReadFailure[0] != '\0') return false;
  va_list args;
  va_start(args, format);
  std::vsnprintf(gReadFailure, sizeof gReadFailure, format, args);
  va_end(args);
  return false;
}

// ===========================================================================
// 1. Byte codec
// ===========================================================================
class ByteWriter {
 public:
  ByteWriter(uint8_t* buffer, int capacity) : buf_(buffer), cap_(capacity) {}
  void i16(int16_t v) {
    // Going through uint16_t makes the shift well defined for negative values: -1 becomes the
    // bytes ff ff.
    uint16_t u = static_cast<uint16_t>(v);
    byte(static_cast<uint8_t>(u & 0xff));
    byte(static_cast<uint8_t>(u >> 8));
  }
  void f32(float v) {
    // Copies the bit pattern instead of converting the value, then emits the low byte first: 1.0f
    // is 3f800000 and is stored as 00 00 80 3f.
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int shift = 0; shift < 32; shift += 8) byte(static_cast<uint8_t>((u >> shift) & 0xff));
  }
  // a text field: the characters up to the NUL, zeros after it
  void text(const char* s, int size) {
    // The loop stops at size - 1, so the field's last byte is zero even for an overlong string: a
    // 30-byte name keeps at most 29 characters. A null pointer gives a field of zeros.
    int i = 0;
    for (; s && i < size - 1 && s[i]; ++i) byte(static_cast<uint8_t>(s[i]));
    for (; i < size; ++i) byte(0);
  }
  // The field overloads let one template serve both codecs, with the member's own type choosing
  // the width on disk. A member of another arithmetic type is ambiguous here and cannot bind to
  // the reader's references, so a changed struct type stops compiling instead of shifting the file
  // layout.
  void field(const int16_t& v) { i16(v); }
  void field(const float& v) { f32(v); }
  int size() const { return len_; }
  bool ok() const { return ok_; }

 private:
  void byte(uint8_t b) {
    if (len_ < cap_) buf_[len_++] = b;
    else ok_ = false;
  }
  uint8_t* buf_;
  int cap_;
  int len_ = 0;
  bool ok_ = true;
};

// Reads past the end deliver zeros and mark the reader failed.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, int size) : data_(data), size_(size) {}
  int16_t i16() {
    // Declarators in one declaration are evaluated left to right, so the low byte is taken first:
    // 34 12 gives 0x1234. Joining both calls in one expression with | would leave their order
    // open.
    uint16_t lo = byte(), hi = byte();
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
  }
  float f32() {
    uint32_t u = 0;
    for (int shift = 0; shift < 32; shift += 8) u |= static_cast<uint32_t>(byte()) << shift;
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
  }
  void bytes(char* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = static_cast<char>(byte());
  }
  // Takes the full field as stored, so the result may lack a NUL. It must pass terminated() before
  // it is used as a string.
  void text(char* out, int size) { bytes(out, size); }
  void field(int16_t& v) { v = i16(); }
  void field(float& v) { v = f32(); }
  bool ok() const { return ok_; }

 private:
  // The position stops at size_, and ok_ stays false once cleared, so one check after a run of
  // reads covers all of them.
  uint8_t byte() {
    if (pos_ < size_) return data_[pos_++];
    ok_ = false;
    return 0;
  }
  const uint8_t* data_;
  int size_;
  int pos_ = 0;
  bool ok_ = true;
};

// The whole file, at most capacity bytes (anything beyond is not looked at);
// -1 (with the reason kept) when it cannot be opened or read.
int readFileBytes(const char* path, uint8_t* buffer, int capacity) {
  // errno is cleared first so that the tests below see a value from this open or read and not one
  // left by an earlier call.
  errno = 0;
  FileHandle f(std::fopen(path, "rb"));
  if (!f) {
    refuse(errno == ENOENT ? "no such file" : "cannot be opened");
    return -1;
  }
  // A short count is normal at the end of the file; only ferror separates it from a failed read.
  // Callers detect truncation later through ByteReader::ok().
  size_t n = std::fread(buffer, 1, static_cast<size_t>(capacity), f.get());
  if (std::ferror(f.get())) {
    // On some systems a folder can be opened for reading and fails only at the first read, so this
    // case is told apart here and not at the open.
    refuse(errno == EISDIR ? "is a folder" : "cannot be read");
    return -1;
  }
  return static_cast<int>(n);
}

// An existing file that can be opened for reading.
bool readableFile(const char* path) {
  FileHandle f(path && path[0] ? std::fopen(path, "rb") : nullptr);
  return f != nullptr;
}

// Writes through a temporary file in the same folder that replaces the target
// only once it is complete.
bool writeFileBytes(const char* path, const uint8_t* data, int size) {
  return size >= 0 && replaceFileBytes(path, data, static_cast<size_t>(size));
}

// The name is padded with zeros to the full field. documentFileProblem relies on the zero right
// after the name.
void writeTitle(ByteWriter& w) { w.text(kProductName, kTitleSize); }

// Moves the reader past the title without comparing it; the name itself is checked in
// documentFileProblem.
void skipTitle(ByteReader& r) {
  char title[kTitleSize];
  r.bytes(title, kTitleSize);
}

// ===========================================================================
// 2. Record codecs: one field list per record, in the order of the struct,
//    serving the writer (const records) and the reader alike
// ===========================================================================
// The ideal-gas properties that a specie and a state's mixture both carry.
template <class Codec, class Record>
void propertyFields(Codec& c, Record& r) {
  // The order of these calls is the file format. Moving, adding or removing one changes both
  // species files and the states in documents, and the byte-size constants with them.
  c.field(r.moleWt);
  c.field(r.refH);
  c.field(r.refS);
  for (auto& v : r.cp) c.field(v);
  c.field(r.tMin);
  c.field(r.tMax);
}

template <class Codec, class State>
void stateFields(Codec& c, State& s) {
  c.field(s.x);
  c.field(s.y);
  c.field(s.kind);
  c.field(s.specieCount);
  for (auto& v : s.varStatus) c.field(v);
  for (auto& v : s.var) c.field(v);
  c.field(s.refVolume);
  c.field(s.refU);
  c.field(s.gasConst);
  propertyFields(c, s);
  // The whole composition array is stored, whatever specieCount says, so that each state has the
  // same size on disk. Unused entries therefore reach the file and need their own rules when read
  // back.
  for (auto& e : s.composition) {
    c.field(e.specie);
    c.field(e.fraction);
    c.field(e.status);
  }
}

template <class Codec, class Process>
void processFields(Codec& c, Process& p) {
  c.field(p.x);
  c.field(p.y);
  c.field(p.type);
  for (auto& v : p.varStatus) c.field(v);
  for (auto& v : p.var) c.field(v);
  c.field(p.inlet);
  c.field(p.exit);
}

// The name goes through text, not field: the writer pads and terminates it, while the reader takes
// it raw.
template <class Codec, class Specie>
void specieFields(Codec& c, Specie& s) {
  c.text(s.name, kSpecieNameSize);
  propertyFields(c, s);
}

template <class Codec, class Point>
void pointFields(Codec& c, Point& p) {
  c.field(p.x);
  c.field(p.y);
}

// ===========================================================================
// 3. Checks (what every loaded record must satisfy before it enters gDoc)
// ===========================================================================
bool finite(float v) { return std::isfinite(v); }

// Taking the array by reference lets N follow the struct, so a resized array is still checked to
// its end.
template <size_t N>
bool allFinite(const float (&v)[N]) {
  for (float x : v)
    if (!finite(x)) return false;
  return true;
}

bool isStatusLetter(int16_t s) { return s == kUnknown || s == kUser || s == kCalculated || s == kPreset; }

template <size_t N>
bool allStatusLetters(const int16_t (&v)[N]) {
  for (int16_t s : v)
    if (!isStatusLetter(s)) return false;
  return true;
}

// memchr stays within the field, whereas strlen on an unterminated name would run past it.
bool terminated(const char* text, int size) { return std::memchr(text, '\0', static_cast<size_t>(size)) != nullptr; }

bool isProcessType(int type) {
  return (type >= kCompressor && type <= kIrreversible) || type == kNozzle || type == kDiffuser;
}

// A state's kind may also be any process type, so a kind added to isProcessType becomes valid here
// too.
bool isStateKind(int kind) {
  return kind == kInfiniteSource || kind == kFiniteSource || isProcessType(kind) || kind == kFreeState;
}

bool validSpecie(const SpecieRecord& s, int index) {
  if (!terminated(s.name, kSpecieNameSize)) return refuse("specie %d: name not terminated", index);
  if (!finite(s.moleWt) || !finite(s.refH) || !finite(s.refS) || !allFinite(s.cp) || !finite(s.tMin) ||
      !finite(s.tMax))
    return refuse("specie %d: a value is not a number", index);
  return true;
}

// The first specieCount entries must name a specie in the table and carry a known status letter.
// Entries after them may also hold -1. With 3 species and specieCount 2, entries 0 and 1 need an
// index of 0 to 2, and entry 2 may be -1. A file with no species table can therefore have no used
// entries.
bool validComposition(const StateRecord& s, int index, int specieCount) {
  for (int i = 0; i < kMaxSpecies; ++i) {
    const CompositionEntry& c = s.composition[i];
    // Fractions are checked in unused entries too, since commitDocument copies the whole record.
    if (!finite(c.fraction)) return refuse("state %d: fraction %d is not a number", index, i);
    bool inTable = c.specie >= 0 && c.specie < specieCount;
    if (i < s.specieCount && !inTable)
      return refuse("state %d: specie %d of entry %d beyond the %d species", index, c.specie, i, specieCount);
    if (i < s.specieCount && !isStatusLetter(c.status))
      return refuse("state %d: status of entry %d not one of ? U C P", index, i);
    if (i >= s.specieCount && !inTable && c.specie != -1)
      return refuse("state %d: unused entry %d names specie %d", index, i, c.specie);
  }
  return true;
}

bool validState(const StateRecord& s, int index, int specieCount) {
  if (!isStateKind(s.kind)) return refuse("state %d: kind %d unknown", index, s.kind);
  // Bounds specieCount before validComposition and later users of the record take it as the number
  // of filled entries.
  if (s.specieCount < 0 || s.specieCount > kMaxSpecies)
    return refuse("state %d: %d composition entries beyond the %d", index, s.specieCount, kMaxSpecies);
  if (!allStatusLetters(s.varStatus)) return refuse("state %d: a status letter not one of ? U C P", index);
  if (!allFinite(s.var) || !allFinite(s.cp)) return refuse("state %d: a value is not a number", index);
  for (float v : {s.refVolume, s.refU, s.gasConst, s.moleWt, s.refH, s.refS, s.tMin, s.tMax})
    if (!finite(v)) return refuse("state %d: a mixture constant is not a number", index);
  return validComposition(s, index, specieCount);
}

// Expects states that have already passed validState, because the exit state's kind decides the
// last check.
bool validProcess(const ProcessRecord& p, int index, const StateRecord* states, int stateCount) {
  if (!isProcessType(p.type)) return refuse("process %d: type %d unknown", index, p.type);
  if (!allStatusLetters(p.varStatus)) return refuse("process %d: a status letter not one of ? U C P", index);
  if (!allFinite(p.var)) return refuse("process %d: a value is not a number", index);
  if (p.inlet < 0 || p.inlet >= stateCount)
    return refuse("process %d: inlet state %d beyond the %d states", index, p.inlet, stateCount);
  if (p.exit < 0 || p.exit >= stateCount)
    return refuse("process %d: exit state %d beyond the %d states", index, p.exit, stateCount);
  if (p.inlet == p.exit) return refuse("process %d: inlet and exit are both state %d", index, p.exit);
  // This lookup is in bounds only because the range checks on exit come first.
  int exitKind = states[p.exit].kind;
  if (exitKind == kInfiniteSource || exitKind == kFiniteSource)
    return refuse("process %d: exit state %d is a source", index, p.exit);
  return true;
}

// ===========================================================================
// 4. Document file
// ===========================================================================

// A decoded document file before it replaces gDoc.
struct DocumentImage {
  float version, screenScale, zoom;
  int16_t panX, panY, flowType;
  int16_t processCount, stateCount, textCount, specieCount;
  ProcessRecord processes[kMaxProcesses];
  WorldPoint processWorld[kMaxProcesses];
  StateRecord states[kMaxStates];
  WorldPoint stateWorld[kMaxStates];
  char texts[kMaxTexts][kTextBufferSize];
  int16_t textX[kMaxTexts], textY[kMaxTexts];
  WorldPoint textWorld[kMaxTexts];
  SpecieRecord species[kMaxSpecies];
  int16_t equilibrium[kMaxProcesses];   // the 1.1 trailer, 0 for a 1.0 file
};

// OverLimits is kept apart from Failed because readDocumentData shows the user a message of its
// own for it.
enum class Decoded { Ok, Failed, OverLimits };

// The header after the title and the body, written from gDoc and read into an
// image alike; only a text label is held differently by the two.
template <class Codec, class Doc, class Version>
void headerFields(Codec& c, Doc& d, Version& version) {
  c.field(version);
  c.field(d.screenScale);
  c.field(d.zoom);
  c.field(d.panX);
  c.field(d.panY);
  c.field(d.flowType);
  c.field(d.processCount);
  c.field(d.stateCount);
  c.field(d.textCount);
  c.field(d.specieCount);
}

// Two overloads, picked by codec type, bridge the different label storage. Both must keep the same
// order, text then x then y, or saved labels will not read back.
void textFields(ByteWriter& w, const Document& d, int i) {
  w.text(d.texts[i].text, kTextBufferSize);
  w.i16(d.texts[i].x);
  w.i16(d.texts[i].y);
}

void textFields(ByteReader& r, DocumentImage& d, int i) {
  r.bytes(d.texts[i], kTextBufferSize);
  d.textX[i] = r.i16();
  d.textY[i] = r.i16();
}

// Each kind of record is followed by the world points of that kind in a separate run, not
// interleaved. The counts drive the loops over fixed arrays, so they must be checked against the
// limits first, as encodeDocument and decodeDocument both do.
template <class Codec, class Doc>
void bodyFields(Codec& c, Doc& d) {
  for (int i = 0; i < d.processCount; ++i) processFields(c, d.processes[i]);
  for (int i = 0; i < d.processCount; ++i) pointFields(c, d.processWorld[i]);
  for (int i = 0; i < d.stateCount; ++i) stateFields(c, d.states[i]);
  for (int i = 0; i < d.stateCount; ++i) pointFields(c, d.stateWorld[i]);
  for (int i = 0; i < d.textCount; ++i) textFields(c, d, i);
  for (int i = 0; i < d.textCount; ++i) pointFields(c, d.textWorld[i]);
  for (int i = 0; i < d.specieCount; ++i) specieFields(c, d.species[i]);
}

bool viewPlausible(const DocumentImage& d) {
  if (!finite(d.screenScale) || d.screenScale < kMinScreenScale || d.screenScale > kMaxScreenScale)
    return refuse("screen scale %g outside %g..%g", static_cast<double>(d.screenScale),
                  static_cast<double>(kMinScreenScale), static_cast<double>(kMaxScreenScale));
  // Written as a negated range so that a NaN zoom, which fails both comparisons, is refused too.
  // The upper bound has a little slack for rounding; commitDocument clamps the accepted value to
  // the current limits.
  if (!(d.zoom >= kOldestMinZoom && d.zoom <= kMaxZoom * (1.0f + kZoomTolerance)))
    return refuse("zoom %g outside %g..%g", static_cast<double>(d.zoom), static_cast<double>(kOldestMinZoom),
                  static_cast<double>(kMaxZoom));
  if (d.flowType != kSSSF && d.flowType != kUSUF && d.flowType != kUndecided)
    return refuse("flow type %d not 1, 0 or -1", d.flowType);
  return true;
}

bool overLimits(const DocumentImage& d) {
  return d.processCount > kMaxProcesses || d.stateCount > kMaxStates || d.textCount > kMaxTexts ||
         d.specieCount > kMaxSpecies;
}

bool countsNegative(const DocumentImage& d) {
  // refuse returns false, so negating it records the reason and reports true in one statement.
  if (d.processCount < 0 || d.stateCount < 0 || d.textCount < 0 || d.specieCount < 0)
    return !refuse("a negative count (%d processes, %d states, %d texts, %d species)", d.processCount,
                   d.stateCount, d.textCount, d.specieCount);
  return false;
}

// An entry not in use that names a specie beyond the table is left over from
// an earlier composition (files of earlier builds have them): it is cleared.
void clearStaleEntries(DocumentImage& d) {
  for (int i = 0; i < d.stateCount; ++i) {
    StateRecord& s = d.states[i];
    // This runs before validState has checked specieCount, so a negative count is raised to 0 here
    // to keep the index inside the array; the state itself is refused later.
    for (int e = std::max<int>(s.specieCount, 0); e < kMaxSpecies; ++e) {
      CompositionEntry& c = s.composition[e];
      // With 4 species in the table, an unused entry naming specie 7 is reset to -1, while one
      // naming specie 2 is kept as it is.
      if (c.specie != -1 && (c.specie < 0 || c.specie >= d.specieCount)) c = {-1, 0.0f, kUnknown};
    }
  }
}

bool bodyValid(const DocumentImage& d) {
  for (int i = 0; i < d.specieCount; ++i)
    if (!validSpecie(d.species[i], i)) return false;
  for (int i = 0; i < d.stateCount; ++i)
    if (!validState(d.states[i], i, d.specieCount)) return false;
  for (int i = 0; i < d.processCount; ++i)
    if (!validProcess(d.processes[i], i, d.states, d.stateCount)) return false;
  for (int i = 0; i < d.textCount; ++i)
    if (!terminated(d.texts[i], kTextBufferSize)) return refuse("text label %d not terminated", i);
  for (int i = 0; i < d.processCount; ++i) {
    if (d.equilibrium[i] != 0 && d.equilibrium[i] != 1)
      return refuse("process %d: equilibrium flag %d not 0 or 1", i, d.equilibrium[i]);
    if (d.equilibrium[i] == 1 && d.processes[i].type != kReactor)
      return refuse("process %d: equilibrium flag on a process that is no Reactor", i);
  }
  return true;
}

Decoded decodeDocument(const uint8_t* data, int size, DocumentImage& d) {
  ByteReader r(data, size);
  skipTitle(r);
  headerFields(r, d, d.version);
  if (!r.ok()) {
    refuse("truncated after %d bytes", size);
    return Decoded::Failed;
  }
  if (!finite(d.version)) {
    refuse("version is not a number");
    return Decoded::Failed;
  }
  const bool withEquilibrium = std::fabs(d.version - kEquilibriumVersion) <= kVersionTolerance;
  if (std::fabs(d.version - kProgramVersion) > kVersionTolerance && !withEquilibrium) {
    char note[64];
    std::snprintf(note, sizeof note, kVersionNote, static_cast<double>(d.version));
    notifyMessage(note);
  }
  if (overLimits(d)) {
    refuse("more data than this version permits (%d processes, %d states, %d texts, %d species)", d.processCount,
           d.stateCount, d.textCount, d.specieCount);
    return Decoded::OverLimits;
  }
  if (countsNegative(d) || !viewPlausible(d)) return Decoded::Failed;
  bodyFields(r, d);
  if (withEquilibrium) {
    const int16_t count = r.i16();
    if (r.ok() && count != d.processCount) {
      refuse("equilibrium flags for %d processes, not %d", count, d.processCount);
      return Decoded::Failed;
    }
    for (int i = 0; i < d.processCount; ++i) d.equilibrium[i] = r.i16();
  }
  if (!r.ok()) {
    refuse("truncated after %d bytes", size);
    return Decoded::Failed;
  }
  clearStaleEntries(d);
  if (!bodyValid(d)) return Decoded::Failed;
  return Decoded::Ok;
}

// The image replaces the document; false (and a cleared document) when a text
// buffer cannot be allocated.
bool commitDocument(const DocumentImage& d) {
  clearDocument();
  gDoc.zoom = d.zoom < kMinZoom ? kMinZoom : (d.zoom > kMaxZoom ? kMaxZoom : d.zoom);
  gDoc.panX = d.panX;
  gDoc.panY = d.panY;
  gDoc.flowType = d.flowType;
  for (int i = 0; i < d.processCount; ++i) {
    gDoc.processes[i] = d.processes[i];
    gDoc.processes[i].equilibrium = d.equilibrium[i];
    gDoc.processes[i].equilibriumFound = 0;
    gDoc.processWorld[i] = d.processWorld[i];
  }
  gDoc.processCount = d.processCount;
  for (int i = 0; i < d.stateCount; ++i) {
    gDoc.states[i] = d.states[i];
    gDoc.stateWorld[i] = d.stateWorld[i];
  }
  gDoc.stateCount = d.stateCount;
  for (int i = 0; i < d.textCount; ++i) {
    char* buffer = static_cast<char*>(std::malloc(kTextBufferSize));
    if (!buffer) {
      clearDocument();
      return false;
    }
    std::memcpy(buffer, d.texts[i], kTextBufferSize);
    gDoc.texts[i].text = buffer;
    gDoc.texts[i].x = d.textX[i];
    gDoc.texts[i].y = d.textY[i];
    gDoc.textWorld[i] = d.textWorld[i];
    gDoc.textCount = static_cast<int16_t>(i + 1);
  }
  // A document without a specie table of its own keeps the current one.
  if (d.specieCount > 0) {
    for (int i = 0; i < d.specieCount; ++i) gDoc.species[i] = d.species[i];
    gDoc.specieCount = d.specieCount;
  }
  return true;
}

// Adds a half and truncates: 100 at factor 0.7 gives 70.5, then 70. The clamp comes before the
// casts because a float outside the integer's range has no defined conversion; 200 at factor 10
// gives 2000.5 and is held to 1280.
int16_t adjustedY(int16_t y, float f) {
  float v = static_cast<float>(y) * f + 0.5f;
  if (v < -kWorldLimit) v = -kWorldLimit;
  if (v > kWorldLimit) v = kWorldLimit;
  return static_cast<int16_t>(static_cast<int>(v));
}

// World y of everything rescaled when the file was laid out on the other display height.
void adjustToDisplay(float fileScale) {
  float current = gDoc.screenScale;
  // Also catches NaN, and keeps the division below away from zero.
  if (!(current > 0.0f)) return;
  float ratio = fileScale / current;
  // Scales within 3 percent of each other count as the same display, so positions are not
  // disturbed by rounding.
  if (ratio >= 0.97f && ratio <= 1.03f) return;
  // Works from one of the two scales being about 1. File 1.0 on display 0.7 takes factor 0.7, so y
  // 100 becomes 70. File 0.7 on display 1.0 takes 1/0.7, so y 70 becomes 100. viewPlausible has
  // bounded fileScale to at least 0.1, so the factor is at most 10.
  float f = fileScale > 0.9f ? current : 1.0f / fileScale;
  for (int i = 0; i < gDoc.processCount; ++i) gDoc.processWorld[i].y = adjustedY(gDoc.processWorld[i].y, f);
  for (int i = 0; i < gDoc.stateCount; ++i) gDoc.stateWorld[i].y = adjustedY(gDoc.stateWorld[i].y, f);
  for (int i = 0; i < gDoc.textCount; ++i) gDoc.textWorld[i].y = adjustedY(gDoc.textWorld[i].y, f);
  // Only world positions were changed above, so the screen positions must be worked out again from
  // them.
  recomputeScreenPositions();
}

// ===========================================================================
// 5. Species file
// ===========================================================================
struct SpeciesImage {
  int16_t count;
  SpecieRecord species[kMaxSpecies];
};

// false on a short, damaged or other-version file (the version message shown here)
bool decodeSpecies(const uint8_t* data, int size, SpeciesImage& s) {
  ByteReader r(data, size);
  skipTitle(r);
  float version = r.f32();
  if (!r.ok()) return false;
  // The finite test is needed on its own: a NaN version makes the tolerance comparison false and
  // would count as a match.
  if (!finite(version) || std::fabs(version - kProgramVersion) > kVersionTolerance) {
    notifyMessage(kSpeciesVersion);
    return false;
  }
  s.count = r.i16();
  // A larger count is cut to the table size and the species beyond it are dropped; readFileBytes
  // was given room for no more than that.
  if (s.count > kMaxSpecies) s.count = kMaxSpecies;
  // Zero or negative counts fail, so a successful read yields at least one specie.
  if (!r.ok() || s.count < 1) return false;
  for (int i = 0; i < s.count; ++i) specieFields(r, s.species[i]);
  if (!r.ok()) return false;
  for (int i = 0; i < s.count; ++i)
    if (!validSpecie(s.species[i], i)) return false;
  return true;
}

}  // namespace

// ===========================================================================
// Public operations
// ===========================================================================
int encodeDocument(const Document& d, uint8_t* out, int capacity) {
  if (d.processCount < 0 || d.processCount > kMaxProcesses || d.stateCount < 0 || d.stateCount > kMaxStates ||
      d.textCount < 0 || d.textCount > kMaxTexts || d.specieCount < 0 || d.specieCount > kMaxSpecies)
    return 0;
  bool withEquilibrium = false;
  for (int i = 0; i < d.processCount; ++i)
    withEquilibrium = withEquilibrium || (d.processes[i].equilibrium == 1 && d.processes[i].type == kReactor);
  ByteWriter w(out, capacity);
  writeTitle(w);
  // 1.1 promises the flags: a document without them is 1.0
  const bool claimsFlags = std::fabs(d.version - kEquilibriumVersion) <= kVersionTolerance;
  const float version = withEquilibrium ? kEquilibriumVersion : (claimsFlags ? kProgramVersion : d.version);
  headerFields(w, d, version);
  bodyFields(w, d);
  if (withEquilibrium) {
    w.i16(d.processCount);
    for (int i = 0; i < d.processCount; ++i)
      w.i16(d.processes[i].equilibrium == 1 && d.processes[i].type == kReactor ? 1 : 0);
  }
  return w.ok() ? w.size() : 0;
}

int writeDocument(const char* path) {
  // Static because of its size, which also means that two saves must not run at the same time.
  static uint8_t buffer[kMaxDocumentBytes];
  const int size = path ? encodeDocument(gDoc, buffer, kMaxDocumentBytes) : 0;
  if (size <= 0) return 0;
  return writeFileBytes(path, buffer, size) ? 1 : 0;
}

// Points into the shared buffer, so the text changes with the next read; copy it to keep it. It is
// empty when no reason was recorded.
const char* lastReadFailure() { return gReadFailure; }

// A quick test that reads just the title field: nullptr means the file starts like a document, not
// that its contents are valid. For a full check, documentReadable decodes everything.
const char* documentFileProblem(const char* path) {
  gReadFailure[0] = '\0';
  if (!path || !path[0]) {
    refuse("no file named");
    return gReadFailure;
  }
  uint8_t title[kTitleSize];
  const int size = readFileBytes(path, title, kTitleSize);
  if (size < 0) return gReadFailure;
  const int name = static_cast<int>(std::strlen(kProductName));
  // size > name makes title[name] a byte that was really read. Requiring a zero there rejects a
  // longer title that merely begins with the product name.
  if (size > name && std::memcmp(title, kProductName, static_cast<size_t>(name)) == 0 && title[name] == 0)
    return nullptr;
  refuse("not a Kalvex document");
  return gReadFailure;
}

// A file that cannot be opened or read returns 0 with gDoc unchanged. Once bytes have been read,
// readDocumentData takes over, and a refusal there leaves gDoc cleared.
int readDocument(const char* path) {
  gReadFailure[0] = '\0';
  static uint8_t buffer[kMaxDocumentBytes];
  if (!path) refuse("no file named");
  int size = path ? readFileBytes(path, buffer, kMaxDocumentBytes) : -1;
  if (size < 0) return 0;
  return readDocumentData(buffer, size);
}

int readDocumentData(const uint8_t* buffer, int size) {
  gReadFailure[0] = '\0';
  if (!buffer || size < 0) return 0;
  static DocumentImage image;
  // The image is static and reused, so it is zeroed to keep records of the previous file out of
  // this one.
  std::memset(&image, 0, sizeof image);
  Decoded result = decodeDocument(buffer, size, image);
  if (result == Decoded::OverLimits) {
    // Emptied before the message is shown, so the old diagram is already gone while the user reads
    // it.
    clearDocument();
    notifyMessage(kTooMuchData);
  }
  bool loaded = result == Decoded::Ok && commitDocument(image);
  // After an Ok decode, commitDocument can fail only for lack of memory, and it records no reason
  // itself.
  if (result == Decoded::Ok && !loaded) refuse("no memory for the text labels");
  if (!loaded) {
    clearDocument();
    selectLabelTables();
    return 0;
  }
  // Needs the committed world positions and the file's own scale, which survives only in the
  // image.
  adjustToDisplay(image.screenScale);
  selectLabelTables();
  return 1;
}

// A trial run of the full decode into its own buffer and image, so gDoc and the buffers of
// readDocument are untouched. It can still show the version note.
int documentReadable(const char* path) {
  static uint8_t buffer[kMaxDocumentBytes];
  const int size = path ? readFileBytes(path, buffer, kMaxDocumentBytes) : -1;
  if (size < 0) return 0;
  static DocumentImage image;
  std::memset(&image, 0, sizeof image);
  return decodeDocument(buffer, size, image) == Decoded::Ok ? 1 : 0;
}

// Returns 1 when written, 0 on failure and -1 when the user declines to replace an existing file,
// so callers must not treat every nonzero result as success.
int writeSpecies(const char* path) {
  if (!path || gDoc.specieCount < 0 || gDoc.specieCount > kMaxSpecies) return 0;
  if (readableFile(path)) {
    char question[kPathSize];
    std::snprintf(question, sizeof question, kReplaceFile, path);
    if (notifyQuestion(question) != 1) return -1;
  }
  uint8_t buffer[kMaxSpeciesBytes];
  ByteWriter w(buffer, kMaxSpeciesBytes);
  writeTitle(w);
  // Writes gDoc's version, which decodeSpecies later compares with kProgramVersion; a mismatch
  // there refuses the file.
  w.f32(gDoc.version);
  w.i16(gDoc.specieCount);
  for (int i = 0; i < gDoc.specieCount; ++i) specieFields(w, gDoc.species[i]);
  if (!w.ok()) return 0;
  return writeFileBytes(path, buffer, w.size()) ? 1 : 0;
}

int readSpecies(const char* path) {
  gReadFailure[0] = '\0';
  uint8_t buffer[kMaxSpeciesBytes];
  int size = path ? readFileBytes(path, buffer, kMaxSpeciesBytes) : -1;
  // Needs no clearing between calls: decodeSpecies sets the count and fills each record below it
  // before any is checked, and only those are copied.
  static SpeciesImage image;
  if (size >= 0 && decodeSpecies(buffer, size, image)) {
    for (int i = 0; i < image.count; ++i) gDoc.species[i] = image.species[i];
    gDoc.specieCount = image.count;
    return 1;
  }
  // A missing, unreadable or refused file ends here alike. After a version mismatch this is the
  // second message shown. The fallback replaces loading altogether; no species from the file are
  // kept.
  notifyMessage(kBadSpecies);
  loadFallbackSpecie();
  return 0;
}
