// The document: the one diagram the program holds — states, processes, text
// labels, the specie table and the document-wide values — plus the unit and
// label tables and the document and species files.
//
// One global instance, `gDoc`, reached only through this header. Records are
// plain fixed-size structs; every physical value is stored in SI as a 32-bit
// float; every integer is int16. Files are written field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

// ---------------------------------------------------------------------------
// Limits and codes
// ---------------------------------------------------------------------------
constexpr int kMaxStates = 30;
constexpr int kMaxProcesses = 30;
constexpr int kMaxTexts = 50;
constexpr int kMaxSpecies = 20;
constexpr int kScratch = 30;          // scratch slot of the state and process arrays
constexpr int kStateVars = 10;
constexpr int kProcessVars = 8;
constexpr int kTextBufferSize = 80;
constexpr int kPathCapacity = 4096;       // the longest path the system takes (PATH_MAX), with its NUL
constexpr int kFileNameSize = kPathCapacity;  // a file name as typed or given (not stored in any file)
constexpr float kProgramVersion = 1.0f;
constexpr float kEquilibriumVersion = 1.1f;  // the version a document file with an equilibrium Reactor carries
constexpr const char* kProductName = "Kalvex";
constexpr const char* kUntitledName = "untitled";  // what files of a document without a name are called

// Zoom In multiplies the zoom by kZoomStep, Zoom Out divides by it. On the
// 640-pixel-wide screen the view limits let them reach 1.5^-2 .. 1.5^6 from
// 1.0; a document file with a zoom outside that range is refused.
constexpr float kZoomStep = 1.5f;
constexpr float kMinZoom = 1.0f / (kZoomStep * kZoomStep);
constexpr float kMaxZoom = kZoomStep * kZoomStep * kZoomStep * kZoomStep * kZoomStep * kZoomStep;

constexpr float kRefTemperature = 298.0f;   // dead state, K
constexpr float kRefPressure = 100000.0f;   // dead state, Pa

// Status letters of variables and composition entries
constexpr int16_t kUnknown = '?';
constexpr int16_t kUser = 'U';
constexpr int16_t kCalculated = 'C';
constexpr int16_t kPreset = 'P';
inline bool isKnown(int16_t status) { return status != kUnknown; }

// State variable indexes
enum StateVar : int { kP = 0, kT = 1, kSV = 2, kH = 3, kU = 4, kS = 5, kZ = 6, kVe = 7, kVo = 8, kA = 9 };
// Process variable indexes (kEff is also the polytropic exponent)
enum ProcessVar : int { kW = 0, kTW = 1, kQ = 2, kTS = 3, kEff = 4, kMO = 5, kMA = 6, kVR = 7 };

// Process types (the palette tools share the numbering)
enum ProcessType : int16_t {
  kInfiniteSource = 0, kFiniteSource = 1, kCompressor = 2, kTurbine = 3, kReactor = 4,
  kMixer = 5, kRayleigh = 6, kIsobaric = 7, kIsothermal = 8, kIsentropic = 9,
  kIsochoric = 10, kPolytropic = 11, kIrreversible = 12, kTextTool = 13, kShowModify = 14,
  kNozzle = 15, kDiffuser = 16
};
constexpr int kProcessTypeCount = 17;
constexpr int16_t kFreeState = 101;  // state kind: no process ends here

// Flow types
constexpr int16_t kUSUF = 0;
constexpr int16_t kSSSF = 1;
constexpr int16_t kUndecided = -1;

// Two-letter codes, as stored
constexpr const char* kStateVarCodes = "P T SVH U S Z VeVoA ";
constexpr const char* kProcessVarCodes = "W TWQ TS1 MOMAVR";

extern const char* const kProcessTypeNames[kProcessTypeCount];  // "Infinite Source" ...

// ---------------------------------------------------------------------------
// Records (field order and widths are those of the files)
// ---------------------------------------------------------------------------
struct CompositionEntry {
  int16_t specie;    // index into the specie table, -1 when unused
  float fraction;    // mole fraction
  int16_t status;    // status letter
};

struct StateRecord {
  int16_t x, y;                 // screen position of the icon
  int16_t kind;                 // 0/1 source, 2..16 type ending here, 101 free
  int16_t specieCount;          // composition entries in use, 0..20
  int16_t varStatus[kStateVars];
  float var[kStateVars];        // P T SV H U S Z Ve Vo A, SI
  float refVolume;              // m3/kg at 298 K, 100 kPa
  float refU;                   // J/kg
  float gasConst;               // J/kg/K
  float moleWt;                 // kg/kg-mole
  float refH;                   // J/kg
  float refS;                   // J/kg/K, with the mixing term
  float cp[5];                  // cp(T) polynomial, J/kg/K
  float tMin, tMax;             // valid range, K
  CompositionEntry composition[kMaxSpecies];
};

struct ProcessRecord {
  int16_t x, y;                 // screen position of the icon
  int16_t type;                 // 2..12, 15, 16; -1 when cleared
  int16_t varStatus[kProcessVars];
  float var[kProcessVars];      // W TW Q TS eff MO MA VR, SI
  int16_t inlet, exit;          // state indexes, -1 when unset
  // Not in the record's bytes of a file:
  int16_t equilibrium;          // Reactor: 1 its exit at chemical equilibrium, 0 the listed products (files.cpp keeps it apart)
  int16_t equilibriumFound;     // set by the calculation: 1 the exit holds the equilibrium, -1 it could not be found, 0 not yet
};

struct SpecieRecord {
  char name[30];
  float moleWt;                 // kg/kg-mole
  float refH;                   // J/kg
  float refS;                   // J/kg/K
  float cp[5];                  // J/kg/K polynomial
  float tMin, tMax;             // K
};

struct TextLabel {
  char* text;                   // owned 80-byte buffer, NUL-terminated
  int16_t x, y;                 // screen position of the text's start
};

struct WorldPoint {
  int16_t x, y;
};

struct Document {
  StateRecord states[kMaxStates + 1];
  int16_t stateCount;
  ProcessRecord processes[kMaxProcesses + 1];
  int16_t processCount;
  TextLabel texts[kMaxTexts];
  int16_t textCount;
  SpecieRecord species[kMaxSpecies];
  int16_t specieCount;
  WorldPoint stateWorld[kMaxStates];
  WorldPoint processWorld[kMaxProcesses];
  WorldPoint textWorld[kMaxTexts];
  float version;
  float screenScale;            // 1.0 (640x480) or 0.7292 (640x350)
  float zoom;
  int16_t panX, panY;
  int16_t units;                // 1 SI, anything else English
  int16_t flowType;             // 1 SSSF, 0 USUF, -1 undecided
  int16_t modified;
  char fileName[kFileNameSize];
  int16_t speciesModified;
};

extern Document gDoc;                 // the one document

// Screen size in pixels, set by the shell once the video mode is up
// (640x480 before that, so headless code has sensible values).
extern int16_t screenWidth, screenHeight;

// Hooks the user interface installs so that deletions and clearing can erase
// icons and close data windows; unset hooks do nothing.
struct DocumentHooks {
  void (*eraseState)(int state);
  void (*eraseProcess)(int process);
  void (*eraseText)(int text);
  void (*stateDeleted)(int state);      // close/renumber data windows
  void (*processDeleted)(int process);  // close/renumber data windows
  void (*documentCleared)();            // close all data windows, show empty title
};
extern DocumentHooks gDocumentHooks;

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------
void initDocument();                       // whole document to its start-up state: built-in species, cleared, SI
void clearDocument();                      // empty diagram; keeps species and units
void resetState(int i);                    // all variables unknown, empty composition, zero mixture cache
void resetProcess(int i);                  // all variables unknown, type/inlet/exit -1
void deleteState(int s);                   // with its processes; renumbers the rest
void deleteProcess(int p);                 // frees the exit state when nothing else ends there
void deleteText(int t);                    // frees the buffer; shifts later labels down
void loadBuiltInSpecies();                 // the six built-in species (and the seventh slot)
void loadFallbackSpecie();                 // specieCount 1: the fallback "AiR"
void selectLabelTables();                  // follow gDoc.flowType (USUF tables when 0)

float toDisplayFactor(int var, bool process);  // SI -> shown units (1.0 under SI)
float toSiFactor(int var, bool process);       // shown units -> SI
const char* unitsLabel(int var, bool process); // e.g. "[Pa]" for the current units and flow type
const char* varLabel(int var, bool process);   // e.g. "Pressure" for the current flow type
const char* processTypeName(int type);         // "Compressor"; "" for an out-of-range type
bool hasEfficiencySlot(int type);              // variable 4 is used: machine efficiency or polytropic value
// One table of variable names: the code a user types or reads ("P", "SV",
// "Eff"), any case, with its aliases ("Effic", "n", "efficiency"), and the
// words a sentence uses ("pressure").
int findVariable(bool process, const char* text);  // the variable index of a code or alias (any case), -1 when none
const char* variableCode(bool process, int var);   // "P", "SV", "Eff"; "" out of range
const char* variableWords(bool process, int var);  // "pressure", "specific volume", "efficiency"; "" out of range
const char* siUnit(bool process, int var);         // "Pa", "K", "m3/kg", "J/kg"; "" for none
bool stateVarTyped(int kind, int var);         // a value may be typed for it (Z, Vo, A and a Rayleigh exit's S are always calculated)
bool processVarShown(int type, int var, int flowType);  // the data window of a process of this type shows the variable

void screenFromWorld(int16_t wx, int16_t wy, int16_t& sx, int16_t& sy);  // with gDoc.zoom/pan
void worldFromScreen(int16_t sx, int16_t sy, int16_t& wx, int16_t& wy);
void recomputeScreenPositions();           // every record's x,y from its world position

// Files (field by field, little-endian; see files.cpp)
struct FileCloser {                        // closes a FILE* on every way out of a scope (CalcAbort, ProgramExit)
  void operator()(FILE* f) const { if (f) std::fclose(f); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;  // FileHandle f(std::fopen(path, "rb"));
// A file written beside its target under a unique temporary name and renamed
// over it only once complete, flushed and synced (replace.cpp): a write that
// fails leaves the previous file as it was. The target's permission bits are
// kept, a symbolic link is written through to the file it names, and a
// read-only target is refused.
class ReplacingFile {
 public:
  static constexpr int kReasonSize = 160;
  static constexpr const char* kTemporaryMark = ".kxtmp-";  // in every temporary name (".NAME.kxtmp-XXXXXX")
  explicit ReplacingFile(const char* path);  // get() is nullptr when the target is refused or no temporary file can be made
  ~ReplacingFile();                          // without commit(): the temporary file is removed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  FILE* get() const { return file_; }
  bool commit();                             // flush, sync, close, rename over the target; false (target untouched) on any failure
  void abandon();                            // close and remove the temporary file; the target stays as it was
  const char* failure() const { return reason_; }  // why it was refused or failed ("the file is read-only", "No space left on device")

 private:
  FILE* file_ = nullptr;
  char target_[kPathCapacity] = {};
  char temp_[kPathCapacity + 32] = {};
  char reason_[kReasonSize] = {};
};
bool replaceFileBytes(const char* path, const void* data, size_t size);  // the whole file through a ReplacingFile; false with lastWriteFailure()
bool replaceFileFrom(const char* path, FILE* from);  // the stream's contents from its start, the same way
const char* lastWriteFailure();            // why the last failed commit failed; "" after a success
bool isTemporaryFileName(const char* name);  // a writer's temporary file (the file dialog does not list them)
int writeDocument(const char* path);       // 1 written, 0 could not be written (old file intact)
int readDocument(const char* path);        // 1 read, 0 failed (cleared document, or untouched if unopenable)
int readDocumentData(const uint8_t* data, int size);  // readDocument from the bytes of a file in memory
int encodeDocument(const Document& d, uint8_t* out, int capacity);  // the file's bytes of d; their count, 0 when they do not fit
constexpr int kMaxDocumentFileBytes =
    126 + 62 * kMaxProcesses + 284 * kMaxStates + 88 * kMaxTexts + 70 * kMaxSpecies + 2 + 2 * kMaxProcesses;
int documentReadable(const char* path);    // 1 when readDocument would load the file; nothing changes
int writeSpecies(const char* path);        // 1 written, 0 not created, -1 replacement declined
int readSpecies(const char* path);         // 1 read, 0 failed (fallback table)
const char* lastReadFailure();             // why the last document or species read refused its file ("process 3: exit state 41 beyond the 12 states"); "" after a success
const char* documentFileProblem(const char* path);  // nullptr for a file that opens and carries the document title; else "no such file", "is a folder", "not a Kalvex document" ...
