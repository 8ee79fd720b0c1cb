// Reading a document written as JSON. Every key is checked for its type and
// range before anything is stored; the object then becomes the bytes of a
// document file and goes through the binary reader, so a JSON document meets
// every check a document file meets and the two can never disagree.
//
//   1. Checked access to keys
//   2. Records
//   3. The document
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "document/document.h"
#include "jsondoc/jsondoc.h"

using Json = nlohmann::json;

namespace {

// 4u << 20 is 4,194,304 bytes. The limit is tested while a file is being read and again on the
// finished text, since readJsonDocument can also be called with text that did not come from a
// file.
constexpr size_t kMaxJsonBytes = 4u << 20;
// Counts objects and arrays together. An entry of a state's composition sits at level 5: root
// object, states array, state, composition array, entry.
constexpr int kMaxDepth = 32;

// The first problem found, with the path of the key ("states[2].var[1]").
struct Refusal {
  // Only the first problem is kept, because later calls find the string already filled. It becomes
  // the caller's `why` when a record or key is refused.
  std::string why;
  // The result is false in every case, so a check can report and give up in one statement: return
  // r_.fail(...).
  bool fail(const std::string& path, const std::string& problem) {
    if (why.empty()) why = path + ": " + problem;
    return false;
  }
};

// ===========================================================================
// 1. Checked access to keys
// ===========================================================================
class Reader {
 public:
  // The refusal is held by reference and must outlive the reader. `english` is fixed for the whole
  // document, so the units key has to be read before a Reader is made.
  Reader(Refusal& refusal, bool english) : r_(refusal), english_(english) {}

  // Returns null for an absent key, which is different from a key whose value is JSON null: the
  // latter gives a pointer, and the type checks then refuse it. The pointer is into the parsed
  // tree and lasts as long as that does.
  const Json* find(const Json& object, const char* key) const {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  }

  // Both limits are inclusive and must lie within int16_t, since the value is narrowed after the
  // check. An absent optional key leaves `out` as it was, so callers store the default first.
  bool integer(const Json& object, const char* key, const std::string& path, int lo, int hi, int16_t& out,
               bool required) {
    const Json* v = find(object, key);
    const std::string where = path + "." + key;
    if (!v) return required ? r_.fail(where, "missing") : true;
    // A float with no fraction also passes, so 300.0 is read as 300 while 2.5 is refused.
    if (!v->is_number_integer() && !(v->is_number_float() && std::floor(v->get<double>()) == v->get<double>()))
      return r_.fail(where, "not a whole number");
    // The range is compared as a double, before narrowing, so that 70000 is refused instead of
    // wrapping round to a valid int16_t.
    const double d = v->get<double>();
    if (d < lo || d > hi) return r_.fail(where, "outside " + std::to_string(lo) + ".." + std::to_string(hi));
    out = static_cast<int16_t>(d);
    return true;
  }

  // A number in the units in force (var >= 0: converted to SI like that variable).
  bool number(const Json& v, const std::string& where, float& out, int var = -1, bool process = false) {
    // Null gets a message of its own because JSON has no infinities or NaN, and
    // JsonTextWriter::number writes null in their place.
    if (v.is_null()) return r_.fail(where, "null (not a finite number)");
    if (!v.is_number()) return r_.fail(where, "not a number");
    double d = v.get<double>();
    // Divided by the factor the writer multiplied by, so that what it wrote reads back exactly.
    if (var >= 0 && english_) d /= static_cast<double>(toDisplayFactor(var, process));
    // Tested after the unit conversion and before the cast: a double such as 1e39 is finite but
    // does not fit a float, and converting it would be undefined.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return r_.fail(where, "outside the range of a stored value");
    out = static_cast<float>(d);
    return true;
  }

  // Absence is success and leaves `out` alone, but a key that is present must hold a good number.
  // Without `var` the value is stored unconverted, as for moleWt and fraction.
  bool optionalNumber(const Json& object, const char* key, const std::string& path, float& out, int var = -1,
                      bool process = false) {
    const Json* v = find(object, key);
    return !v || number(*v, path + "." + key, out, var, process);
  }

  // On success `out` may still be null when the key is optional, so callers test it before use.
  // The limit is what lets them index fixed-size tables by position in the list; callers that need
  // an exact length check it themselves.
  bool array(const Json& object, const char* key, const std::string& path, size_t limit, const Json*& out,
             bool required) {
    out = find(object, key);
    // Keys of the root object come with an empty path and get no leading dot, so the message says
    // "states", not ".states".
    const std::string where = path + (path.empty() ? "" : ".") + key;
    if (!out) return required ? r_.fail(where, "missing") : true;
    if (!out->is_array()) return r_.fail(where, "not an array");
    if (out->size() > limit) return r_.fail(where, "more than " + std::to_string(limit) + " entries");
    return true;
  }

  bool text(const Json& object, const char* key, const std::string& path, char* out, size_t size, bool required) {
    const Json* v = find(object, key);
    const std::string where = path + "." + key;
    if (!v) return required ? r_.fail(where, "missing") : true;
    if (!v->is_string()) return r_.fail(where, "not a string");
    const std::string& s = v->get_ref<const std::string&>();
    // `size` includes the terminating zero, and length is counted in UTF-8 bytes, not characters:
    // a buffer of 8 takes at most 7 bytes.
    if (s.size() >= size) return r_.fail(where, "longer than " + std::to_string(size - 1) + " bytes");
    // JSON can carry a NUL as an escape, but the stored text ends at its first zero byte, so the
    // rest would be lost silently.
    if (s.find('\0') != std::string::npos) return r_.fail(where, "holds a NUL character");
    // Clearing the whole buffer supplies the terminator and leaves no old bytes behind the text.
    std::memset(out, 0, size);
    std::memcpy(out, s.data(), s.size());
    return true;
  }

  // A string of status letters, one per value.
  bool statuses(const Json& object, const std::string& path, int16_t* out, int count) {
    // An absent key keeps the statuses the caller has set. A present one must cover all values:
    // with a count of 3, "UC?" is accepted and "UC" refused.
    const Json* v = find(object, "status");
    const std::string where = path + ".status";
    if (!v) return true;
    if (!v->is_string() || v->get_ref<const std::string&>().size() != static_cast<size_t>(count))
      return r_.fail(where, "not a string of " + std::to_string(count) + " status letters");
    const std::string& s = v->get_ref<const std::string&>();
    for (int i = 0; i < count; ++i) {
      const char c = s[static_cast<size_t>(i)];
      if (c != '?' && c != 'U' && c != 'C' && c != 'P') return r_.fail(where, std::string("'") + c + "' is not one of ? U C P");
      // The character code itself is stored as the status. Letters before a bad one are already
      // written by then, which does no harm because a refusal drops the whole image.
      out[i] = c;
    }
    return true;
  }

  // The position in "var" also selects the unit factor, so the order of the values matters.
  // `process` chooses the factors for process variables instead of those for states.
  bool values(const Json& object, const std::string& path, float* out, int count, bool process) {
    const Json* v = nullptr;
    if (!array(object, "var", path, static_cast<size_t>(count), v, false)) return false;
    if (!v) return true;
    // array() has only ruled out too many entries; too few are refused here, as a short list would
    // leave some variables without a value.
    if (v->size() != static_cast<size_t>(count))
      return r_.fail(path + ".var", "not " + std::to_string(count) + " values");
    for (int i = 0; i < count; ++i)
      if (!number((*v)[static_cast<size_t>(i)], path + ".var[" + std::to_string(i) + "]", out[i], i, process)) return false;
    return true;
  }

  // `given` separates an absent point from one at 0,0. Records without one get it from their
  // screen position once all the records are read.
  bool point(const Json& object, const std::string& path, WorldPoint& out, bool& given) {
    const Json* v = find(object, "world");
    given = v != nullptr;
    if (!v) return true;
    if (!v->is_array() || v->size() != 2) return r_.fail(path + ".world", "not a pair of whole numbers");
    for (size_t i = 0; i < 2; ++i) {
      const Json& c = (*v)[i];
      // Stricter than integer(): a float such as 3.0 is refused here even though it is whole.
      if (!c.is_number_integer() || c.get<long long>() < INT16_MIN || c.get<long long>() > INT16_MAX)
        return r_.fail(path + ".world", "not a pair of whole numbers");
    }
    out.x = static_cast<int16_t>((*v)[0].get<long long>());
    out.y = static_cast<int16_t>((*v)[1].get<long long>());
    return true;
  }

  // The five coefficients all use the factor of kS, the same one as gasConst and refS. The array
  // reference in the signature makes the compiler hold callers to exactly five.
  bool cp(const Json& object, const std::string& path, float (&out)[5]) {
    const Json* v = nullptr;
    if (!array(object, "cp", path, 5, v, false)) return false;
    if (!v) return true;
    if (v->size() != 5) return r_.fail(path + ".cp", "not 5 coefficients");
    for (size_t i = 0; i < 5; ++i)
      if (!number((*v)[i], path + ".cp[" + std::to_string(i) + "]", out[i], kS)) return false;
    return true;
  }

  bool object(const Json& v, const std::string& path) { return v.is_object() || r_.fail(path, "not an object"); }
  bool fail(const std::string& path, const std::string& problem) { return r_.fail(path, problem); }

 private:
  Refusal& r_;
  bool english_;
};

// ===========================================================================
// 2. Records
// ===========================================================================
// The image that becomes the file's bytes; texts point into `labels`.
struct Image {
  Document doc;
  char labels[kMaxTexts][kTextBufferSize];
  // Set by point(): true where the record had its own "world" key. The first index picks the kind
  // of record, the second its position in the list.
  bool worldGiven[3][kMaxTexts > kMaxStates ? kMaxTexts : kMaxStates];  // states, processes, texts
};

// The match is exact, including case, and the first of two equal names wins. Only the first
// specieCount entries are searched, so the species table must be complete before states are read.
int specieByName(const Document& d, const std::string& name) {
  for (int i = 0; i < d.specieCount; ++i)
    if (name == d.species[i].name) return i;
  return -1;
}

bool compositionEntry(Reader& r, const Json& e, const std::string& path, const Document& d, CompositionEntry& c) {
  if (!r.object(e, path)) return false;
  // An entry that is listed starts as kUser with fraction 0, unlike the unlisted slots, which
  // stateRecord leaves as kUnknown.
  c = {-1, 0.0f, kUser};
  // A name is looked up only when there is no "specie" number; if both are present the number
  // decides and the name is not even checked for its type.
  if (const Json* name = r.find(e, "name"); name && !r.find(e, "specie")) {
    if (!name->is_string()) return r.fail(path + ".name", "not a string");
    c.specie = static_cast<int16_t>(specieByName(d, name->get<std::string>()));
    if (c.specie < 0) return r.fail(path + ".name", "no specie '" + name->get<std::string>() + "' in the table");
  } else if (!r.integer(e, "specie", path, -1, kMaxSpecies - 1, c.specie, true)) {
    return false;
  }
  if (!r.optionalNumber(e, "fraction", path, c.fraction)) return false;
  int16_t status[1] = {kUser};
  if (!r.statuses(e, path, status, 1)) return false;
  c.status = status[0];
  return true;
}

// Fills slot i of the image, defaults first and then the keys found, so an omitted optional key
// keeps its default. The image's species table must already be in place, because composition
// entries may refer to it by name.
bool stateRecord(Reader& r, const Json& j, int i, Image& img) {
  const std::string path = "states[" + std::to_string(i) + "]";
  if (!r.object(j, path)) return false;
  StateRecord& s = img.doc.states[i];
  std::memset(&s, 0, sizeof s);
  for (int v = 0; v < kStateVars; ++v) s.varStatus[v] = kUnknown;
  for (CompositionEntry& c : s.composition) c = {-1, 0.0f, kUnknown};
  int16_t index = static_cast<int16_t>(i);
  // With i as both limits, an index is optional but must agree with the position: the third state
  // may say 2 or nothing. This catches lists that were reordered or cut by hand.
  if (!r.integer(j, "index", path, i, i, index, false)) return false;
  if (!r.integer(j, "kind", path, -32768, 32767, s.kind, true)) return false;
  if (!r.values(j, path, s.var, kStateVars, false) || !r.statuses(j, path, s.varStatus, kStateVars)) return false;
  if (!r.optionalNumber(j, "moleWt", path, s.moleWt) || !r.optionalNumber(j, "gasConst", path, s.gasConst, kS) ||
      !r.optionalNumber(j, "refH", path, s.refH, kH) || !r.optionalNumber(j, "refS", path, s.refS, kS) ||
      !r.optionalNumber(j, "refVolume", path, s.refVolume, kSV) || !r.optionalNumber(j, "refU", path, s.refU, kU) ||
      !r.cp(j, path, s.cp) || !r.optionalNumber(j, "tMin", path, s.tMin, kT) ||
      !r.optionalNumber(j, "tMax", path, s.tMax, kT))
    return false;
  if (!r.integer(j, "x", path, -32768, 32767, s.x, false) || !r.integer(j, "y", path, -32768, 32767, s.y, false))
    return false;
  if (!r.point(j, path, img.doc.stateWorld[i], img.worldGiven[0][i])) return false;
  const Json* list = nullptr;
  if (!r.array(j, "composition", path, kMaxSpecies, list, false)) return false;
  if (list) {
    // The length of the list is the count, and slots from there on keep their kUnknown defaults.
    // Without a list the count stays 0 from the memset.
    s.specieCount = static_cast<int16_t>(list->size());
    for (size_t e = 0; e < list->size(); ++e)
      if (!compositionEntry(r, (*list)[e], path + ".composition[" + std::to_string(e) + "]", img.doc, s.composition[e]))
        return false;
  }
  // These are slots beyond the ones in use, kept so that their contents survive being written and
  // read. `list` is set afresh by array(), so it is null again if this key is absent.
  if (!r.array(j, "unusedComposition", path, kMaxSpecies, list, false)) return false;
  if (list) {
    for (size_t e = 0; e < list->size(); ++e) {
      const std::string where = path + ".unusedComposition[" + std::to_string(e) + "]";
      int16_t entry = 0;
      // "entry" is the slot number and must lie past the used ones: with 3 species in the
      // composition it starts at 3. If the same slot is given twice, the later one stands.
      if (!r.object((*list)[e], where) || !r.integer((*list)[e], "entry", where, s.specieCount, kMaxSpecies - 1, entry, true))
        return false;
      if (!compositionEntry(r, (*list)[e], where, img.doc, s.composition[entry])) return false;
    }
  }
  return true;
}

// Compares exact names and returns the type's number, or -1 for an unknown name.
int typeByName(const std::string& name) {
  for (int t = 0; t < kProcessTypeCount; ++t)
    if (name == processTypeName(t)) return t;
  return -1;
}

bool processRecord(Reader& r, const Json& j, int i, Image& img) {
  const std::string path = "processes[" + std::to_string(i) + "]";
  if (!r.object(j, path)) return false;
  ProcessRecord& p = img.doc.processes[i];
  std::memset(&p, 0, sizeof p);
  for (int v = 0; v < kProcessVars; ++v) p.varStatus[v] = kUnknown;
  int16_t index = static_cast<int16_t>(i);
  if (!r.integer(j, "index", path, i, i, index, false)) return false;
  // A numeric type takes precedence and the name is then ignored. Without it the name must be one
  // that typeByName knows; an absent and an unknown name end in the same message.
  if (r.find(j, "type")) {
    if (!r.integer(j, "type", path, -32768, 32767, p.type, true)) return false;
  } else if (const Json* name = r.find(j, "name"); name && name->is_string() && typeByName(name->get<std::string>()) >= 0) {
    p.type = static_cast<int16_t>(typeByName(name->get<std::string>()));
  } else {
    return r.fail(path + ".type", "missing (give \"type\" or the \"name\" of a process type)");
  }
  if (!r.integer(j, "inlet", path, -32768, 32767, p.inlet, true) || !r.integer(j, "exit", path, -32768, 32767, p.exit, true))
    return false;
  // The last argument selects the process factors, which differ from stateRecord's call.
  if (!r.values(j, path, p.var, kProcessVars, true) || !r.statuses(j, path, p.varStatus, kProcessVars)) return false;
  if (!r.integer(j, "x", path, -32768, 32767, p.x, false) || !r.integer(j, "y", path, -32768, 32767, p.y, false))
    return false;
  // Depends on p.type, so it must come after the type is settled. False is accepted for every
  // process, true only for a kReactor.
  if (const Json* e = r.find(j, "equilibrium")) {
    if (!e->is_boolean()) return r.fail(path + ".equilibrium", "not true or false");
    if (e->get<bool>() && p.type != kReactor) return r.fail(path + ".equilibrium", "true for a process that is no Reactor");
    p.equilibrium = e->get<bool>() ? 1 : 0;
  }
  return r.point(j, path, img.doc.processWorld[i], img.worldGiven[1][i]);
}

bool textRecord(Reader& r, const Json& j, int i, Image& img) {
  const std::string path = "texts[" + std::to_string(i) + "]";
  if (!r.object(j, path)) return false;
  TextLabel& t = img.doc.texts[i];
  // The record holds only a pointer, so it is tied to its buffer in the image before the text is
  // copied. Both live in the same static Image, which keeps the pointer good until encodeDocument
  // has run.
  t.text = img.labels[i];
  int16_t index = static_cast<int16_t>(i);
  if (!r.integer(j, "index", path, i, i, index, false)) return false;
  if (!r.text(j, "text", path, img.labels[i], kTextBufferSize, true)) return false;
  if (!r.integer(j, "x", path, -32768, 32767, t.x, false) || !r.integer(j, "y", path, -32768, 32767, t.y, false))
    return false;
  return r.point(j, path, img.doc.textWorld[i], img.worldGiven[2][i]);
}

bool specieRecord(Reader& r, const Json& j, int i, Image& img) {
  const std::string path = "species[" + std::to_string(i) + "]";
  if (!r.object(j, path)) return false;
  SpecieRecord& s = img.doc.species[i];
  std::memset(&s, 0, sizeof s);
  int16_t index = static_cast<int16_t>(i);
  if (!r.integer(j, "index", path, i, i, index, false)) return false;
  if (!r.text(j, "name", path, s.name, sizeof s.name, true)) return false;
  // The && chain stops at the first bad key. Molar weight is not converted; the other values go
  // through the factor of the variable named in the call.
  return r.optionalNumber(j, "moleWt", path, s.moleWt) && r.optionalNumber(j, "refH", path, s.refH, kH) &&
         r.optionalNumber(j, "refS", path, s.refS, kS) && r.cp(j, path, s.cp) &&
         r.optionalNumber(j, "tMin", path, s.tMin, kT) && r.optionalNumber(j, "tMax", path, s.tMax, kT);
}

// Nesting deeper than any document needs is refused before parsing.
bool nestingWithin(const std::string& text, int limit) {
  // One pass over the raw text that follows just enough JSON to tell brackets from string
  // contents. With a limit of 2, [[1]] passes and [[[1]]] stops at the third bracket. Whether
  // brackets match is left to the parser.
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

// ===========================================================================
// 3. The document
// ===========================================================================
bool looksLikeJsonDocument(const char* path) {
  // A null path gives an empty handle and so the answer false, the same as a file that cannot be
  // opened.
  FileHandle f(path ? std::fopen(path, "rb") : nullptr);
  if (!f) return false;
  // Judges by the first byte that is not JSON white space, within the first 4096 bytes. Only an
  // opening brace counts, so a top-level array or a blank file is not taken for a document.
  for (int n = 0; n < 4096; ++n) {
    const int c = std::fgetc(f.get());
    if (c == EOF) return false;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    return c == '{';
  }
  return false;
}

// Returns 1 with the document loaded into gDoc, or 0 with the reason in `why`. Refusals up to the
// units check leave gDoc untouched; a bad key or record found later clears it. A caller that must
// keep its document saves it first, as openJsonDocumentKeeping does.
int readJsonDocument(const std::string& text, std::string& why) {
  why.clear();
  if (text.size() > kMaxJsonBytes) {
    why = "larger than " + std::to_string(kMaxJsonBytes) + " bytes";
    return 0;
  }
  if (!nestingWithin(text, kMaxDepth)) {
    why = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return 0;
  }
  // The false argument turns exceptions off: bad syntax yields a discarded value, which is tested
  // next.
  const Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    why = "not valid JSON";
    return 0;
  }
  Refusal refusal;
  // Static storage keeps the image off the stack but carries over the last call's contents, hence
  // the memset. It also means two calls must not overlap.
  static Image img;
  std::memset(&img, 0, sizeof img);
  bool english = false;
  if (!root.is_object()) {
    why = "the document is not a JSON object";
    return 0;
  }
  if (auto u = root.find("units"); u != root.end()) {
    if (!u->is_string() || (*u != "si" && *u != "english")) {
      why = "units: not \"si\" or \"english\"";
      return 0;
    }
    english = *u == "english";
  }
  // gDoc.units is borrowed while the numbers are converted and put back on both ways out below.
  // The file's "units" describes its numbers only and does not change the units the program is set
  // to.
  const int16_t unitsBefore = gDoc.units;
  gDoc.units = english ? 0 : 1;  // the factors of toSiFactor follow the document's units
  Reader r(refusal, english);
  Document& d = img.doc;
  d.version = kProgramVersion;
  d.screenScale = 1.0f;
  d.zoom = 1.0f;
  // flowType is read ahead of the other keys because the label tables are chosen from
  // gDoc.flowType, and they should be in force before any record is read.
  bool ok = r.integer(root, "flowType", "", -1, 1, d.flowType, true);
  if (ok) {
    gDoc.flowType = d.flowType;
    selectLabelTables();
  }
  // From here on `ok` guards each step, so the first failure skips the rest and control falls
  // through to the single clean-up below.
  ok = ok && r.optionalNumber(root, "version", "", d.version);
  if (const Json* view = r.find(root, "view"); ok && view) {
    ok = r.object(*view, "view") && r.optionalNumber(*view, "screenScale", "view", d.screenScale) &&
         r.optionalNumber(*view, "zoom", "view", d.zoom) && r.integer(*view, "panX", "view", -32768, 32767, d.panX, false) &&
         r.integer(*view, "panY", "view", -32768, 32767, d.panY, false);
  }
  // The order matters: species come before states, whose composition entries may name them, and
  // the counts are set before the loops that run to them.
  const Json *species = nullptr, *states = nullptr, *processes = nullptr, *texts = nullptr;
  ok = ok && r.array(root, "species", "", kMaxSpecies, species, false);
  if (ok && species) {
    d.specieCount = static_cast<int16_t>(species->size());
    for (size_t i = 0; ok && i < species->size(); ++i) ok = specieRecord(r, (*species)[i], static_cast<int>(i), img);
  } else if (ok) {
    // No table of its own: the document takes the table in use (for a new
    // document the built-in species), and names refer to it.
    d.specieCount = gDoc.specieCount;
    for (int i = 0; i < gDoc.specieCount && i < kMaxSpecies; ++i) d.species[i] = gDoc.species[i];
  }
  ok = ok && r.array(root, "states", "", kMaxStates, states, true) &&
       r.array(root, "processes", "", kMaxProcesses, processes, true) && r.array(root, "texts", "", kMaxTexts, texts, false);
  if (ok) {
    d.stateCount = static_cast<int16_t>(states->size());
    d.processCount = static_cast<int16_t>(processes->size());
    d.textCount = static_cast<int16_t>(texts ? texts->size() : 0);
  }
  for (int i = 0; ok && i < d.stateCount; ++i) ok = stateRecord(r, (*states)[static_cast<size_t>(i)], i, img);
  for (int i = 0; ok && i < d.processCount; ++i) ok = processRecord(r, (*processes)[static_cast<size_t>(i)], i, img);
  for (int i = 0; ok && i < d.textCount; ++i) ok = textRecord(r, (*texts)[static_cast<size_t>(i)], i, img);
  if (ok) {
    // Positions given only on the screen get their world point from the view.
    gDoc.zoom = d.zoom > 0.0f && std::isfinite(d.zoom) ? d.zoom : 1.0f;
    // worldFromScreen takes no view of its own, so the file's zoom and pan are put into gDoc
    // first. A zoom of zero or less is replaced by 1 for this conversion only; d.zoom keeps what
    // the file said.
    gDoc.panX = d.panX;
    gDoc.panY = d.panY;
    for (int i = 0; i < d.stateCount; ++i)
      if (!img.worldGiven[0][i]) worldFromScreen(d.states[i].x, d.states[i].y, d.stateWorld[i].x, d.stateWorld[i].y);
    for (int i = 0; i < d.processCount; ++i)
      if (!img.worldGiven[1][i])
        worldFromScreen(d.processes[i].x, d.processes[i].y, d.processWorld[i].x, d.processWorld[i].y);
    for (int i = 0; i < d.textCount; ++i)
      if (!img.worldGiven[2][i]) worldFromScreen(d.texts[i].x, d.texts[i].y, d.textWorld[i].x, d.textWorld[i].y);
  }
  if (!ok) {
    // gDoc already carries the refused document's units and flowType, so it is cleared rather than
    // left half changed. The label tables are chosen again because they were switched for that
    // flowType above.
    why = refusal.why;
    clearDocument();
    gDoc.units = unitsBefore;
    selectLabelTables();
    return 0;
  }
  static uint8_t bytes[kMaxDocumentFileBytes];
  // The image is turned into file bytes and read back by the reader for document files, which is
  // what finally fills gDoc. A size of 0 or less means it did not fit the buffer, and then the
  // reader is not called.
  const int size = encodeDocument(d, bytes, kMaxDocumentFileBytes);
  const int loaded = size > 0 && readDocumentData(bytes, size) == 1;
  gDoc.units = unitsBefore;
  if (!loaded) {
    // The two causes are told apart by size: with bytes made, the refusal came from the binary
    // reader, which holds its own reason.
    why = size > 0 ? lastReadFailure() : "more data than a document holds";
    return 0;
  }
  return 1;
}

int readJsonDocumentFile(const char* path, std::string& why) {
  FileHandle f(path ? std::fopen(path, "rb") : nullptr);
  if (!f) {
    why = "cannot be opened";
    return 0;
  }
  std::string text;
  char buffer[65536];
  // The limit is tested after each block, so a huge file is given up at most one 65,536-byte block
  // past it instead of being read whole.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0;) {
    text.append(buffer, n);
    if (text.size() > kMaxJsonBytes) {
      why = "larger than " + std::to_string(kMaxJsonBytes) + " bytes";
      return 0;
    }
  }
  // fread returns 0 both at the end of the file and on an error; without this test a file cut
  // short by a read error would go on to the parser.
  if (std::ferror(f.get())) {
    why = "cannot be read";
    return 0;
  }
  return readJsonDocument(text, why);
}
