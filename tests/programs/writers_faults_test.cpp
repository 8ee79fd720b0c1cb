// Every writer against the faults a user meets: a full disk, a read-only
// folder, a target that is a symbolic link, a target of mode 0600 and a
// read-only target. A write either replaces the file whole (the link stays a
// link, the mode stays) or fails, says so and leaves the old file as it was;
// no temporary file is ever left behind.
//
// The full disk is a small tmpfs and the read-only folder a tmpfs mounted
// read-only, both made by the test when it runs as root (as CI does); without
// root the full disk is skipped and the read-only folder is a folder of mode
// 0555.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "input/input.h"
#include "programs/kxcalc_fixture.h"
#include "reports/reports.h"
#include "shell/shell_internal.h"

namespace fs = std::filesystem;
using files_test::TempDir;

namespace {

const std::string kOld = "the old file, which must survive a failed write\n";

struct Outcome {
  bool written = false;
  std::string said;                        // the failure as the writer reported it
};

// A program run with its output and errors caught.
Outcome runTool(const TempDir& scratch, const std::string& command) {
  const std::string err = scratch.file("tool.err");
  const int raw = std::system((command + " >/dev/null 2>" + err + " </dev/null").c_str());
  Outcome o;
  o.written = WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
  o.said = files_test::readText(err);
  return o;
}

std::string shellQuoted(const std::string& path) { return "'" + path + "'"; }

enum class Fault { FullDisk, ReadOnlyFolder, SymbolicLink, PrivateMode, ReadOnlyTarget };
const char* faultName(Fault f) {
  switch (f) {
    case Fault::FullDisk: return "full disk";
    case Fault::ReadOnlyFolder: return "read-only folder";
    case Fault::SymbolicLink: return "target is a symbolic link";
    case Fault::PrivateMode: return "target mode 0600";
    case Fault::ReadOnlyTarget: return "target read-only";
  }
  return "";
}

bool asRoot() { return geteuid() == 0; }

// A tmpfs of its own, mounted for one fault and gone with the object.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& folder) : folder_(folder) {
    fs::create_directories(folder);
    mounted_ = std::system(("mount -t tmpfs -o size=256k,mode=0755 kxtest " + shellQuoted(folder) + " 2>/dev/null").c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) std::system(("umount " + shellQuoted(folder_)).c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  bool readOnly(bool on) const {
    return std::system(("mount -o remount," + std::string(on ? "ro" : "rw") + " " + shellQuoted(folder_)).c_str()) == 0;
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// Fills the disk the file is on to the last byte.
void fillDisk(const std::string& path) {
  std::ofstream filler(path, std::ios::binary);
  const std::string block(4096, 'x');
  for (int i = 0; i < 100000 && filler.write(block.data(), static_cast<std::streamsize>(block.size())); ++i) {
  }
  filler.close();
  std::ofstream tail(path, std::ios::binary | std::ios::app);
  for (int i = 0; i < 4096 && tail.put('x'); ++i) tail.flush();
}

std::vector<std::string> temporariesIn(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().filename().string().find(".kxtmp") != std::string::npos) found.push_back(entry.path().string());
  return found;
}

struct Writer {
  const char* name;
  const char* file;                        // the target's name (the kxlesson recording is named by the tool)
  std::function<Outcome(const std::string& target)> write;
};

class WritersAgainstFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    document_ = files_test::saveBrayton(scratch_);
    script_ = scratch_.file("w.kxl");
    std::ofstream(script_) << "title \"t\"\npause 1\ntool \"Infinite Source\"\nclick 60 70\n";
  }
  void TearDown() override { setNotifier(nullptr); }

  // Loads the diagram the in-process writers write.
  void loadDiagram() {
    resetEngine();
    collectMessages(messages_, notifier_);  // "! Replace ... File?" answered OK
    ASSERT_EQ(readDocument(document_.c_str()), 1);
  }

  Outcome inProcess(bool ok) {
    Outcome o;
    o.written = ok;
    o.said = ok ? "" : lastWriteFailure();
    return o;
  }

  std::vector<Writer> writers() {
    const std::string kxcalc = KX_RUNTIME_DIR "/kxcalc", kxlesson = KX_RUNTIME_DIR "/kxlesson";
    const std::string doc = shellQuoted(document_);
    static const uint8_t pixels[8 * 8] = {1, 2, 3};
    return {
        {"File > Save (document)", "cycle.kx1", [this](const std::string& t) { return inProcess(writeDocument(t.c_str()) == 1); }},
        {"Save Specie Data", "gases.sp1", [this](const std::string& t) { return inProcess(writeSpecies(t.c_str()) == 1); }},
        {"Write ASCII (State/Process)", "cycle.txt",
         [this](const std::string& t) { return inProcess(writeStateProcessReport(t.c_str(), ReportFormat{}) == 1); }},
        {"Write ASCII (flow summary)", "flow.txt",
         [this](const std::string& t) { return inProcess(writeFlowSummaryReport(t.c_str(), ReportFormat{}) == 1); }},
        {"Print to a PostScript file", "cycle.ps",
         [this](const std::string& t) { return inProcess(writePostScriptPage(t.c_str(), pixels, 8, 8, "cycle")); }},
        {"Misc > Record", "mine.rec",
         [this](const std::string& t) { return inProcess(createRecordFile(t.c_str()) && finishRecording()); }},
        {"kxcalc -o", "report.txt", [=, this](const std::string& t) { return runTool(scratch_, kxcalc + " -o " + shellQuoted(t) + " " + doc); }},
        {"kxcalc --dxf -o", "report.dxf",
         [=, this](const std::string& t) { return runTool(scratch_, kxcalc + " --dxf --output=" + shellQuoted(t) + " " + doc); }},
        {"kxcalc --save", "copy.kx1", [=, this](const std::string& t) { return runTool(scratch_, kxcalc + " --save " + shellQuoted(t) + " " + doc); }},
        {"kxcalc --plot", "work.svg",
         [=, this](const std::string& t) {
           return runTool(scratch_, kxcalc + " --sweep 'state 1 P 2e5 2e6 3' --show 'process 0 W' -o /dev/null --plot " +
                                        shellQuoted(t) + " " + doc);
         }},
        {"kxlesson --document", "left.kx1",
         [=, this](const std::string& t) {
           return runTool(scratch_, kxlesson + " --check --document " + shellQuoted(t) + " " + shellQuoted(script_));
         }},
        {"kxlesson -o (recordings)", "vgaw.rec",
         [=, this](const std::string& t) {
           return runTool(scratch_, kxlesson + " -o " + shellQuoted(fs::path(t).parent_path().string()) + " " + shellQuoted(script_));
         }},
    };
  }

  TempDir scratch_;
  std::string document_, script_;
  MessageCollector messages_;
  Notifier notifier_;
};

TEST_F(WritersAgainstFaults, EveryWriterKeepsTheOldFileOrReplacesItWhole) {
  const Fault faults[] = {Fault::FullDisk, Fault::ReadOnlyFolder, Fault::SymbolicLink, Fault::PrivateMode,
                          Fault::ReadOnlyTarget};
  for (const Fault fault : faults) {
    TempDir place;
    const std::string folder = place.file("disk");
    std::unique_ptr<SmallDisk> disk;
    if (fault == Fault::FullDisk || (fault == Fault::ReadOnlyFolder && asRoot())) {
      if (!asRoot()) {
        std::printf("skipped: %s (a tmpfs needs root)\n", faultName(fault));
        continue;
      }
      disk = std::make_unique<SmallDisk>(folder);
      if (!disk->mounted()) {
        std::printf("skipped: %s (mount refused)\n", faultName(fault));
        continue;
      }
    } else {
      fs::create_directories(folder);
    }
    for (const Writer& w : writers()) {
      SCOPED_TRACE(std::string(w.name) + " x " + faultName(fault));
      loadDiagram();
      // the file as it stands before the write: the target itself, or the file its link names
      const std::string target = folder + "/" + w.file;
      const std::string real = fault == Fault::SymbolicLink ? place.file("real/") + w.file : target;
      if (disk) disk->readOnly(false);
      for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
      fs::create_directories(fs::path(real).parent_path());
      std::ofstream(real) << kOld;
      if (fault == Fault::SymbolicLink) fs::create_symlink(fs::path("..") / "real" / w.file, target);
      if (fault == Fault::PrivateMode) fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
      if (fault == Fault::ReadOnlyTarget) fs::permissions(real, fs::perms::owner_read | fs::perms::group_read);
      if (fault == Fault::FullDisk) fillDisk(folder + "/filler");
      if (fault == Fault::ReadOnlyFolder) {
        if (disk) ASSERT_TRUE(disk->readOnly(true));
        else fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
      }
      const fs::perms before = fs::status(real).permissions();

      const Outcome o = w.write(target);

      if (fault == Fault::ReadOnlyFolder && !disk) fs::permissions(folder, fs::perms::owner_all);
      const bool mustFail = fault == Fault::FullDisk || fault == Fault::ReadOnlyFolder || fault == Fault::ReadOnlyTarget;
      const std::string now = files_test::readText(real);
      if (mustFail) {
        EXPECT_FALSE(o.written);
        EXPECT_FALSE(o.said.empty()) << "the failure is reported";
        EXPECT_EQ(now, kOld) << "the old file is intact";
      } else {
        EXPECT_TRUE(o.written) << o.said;
        EXPECT_NE(now, kOld);
        EXPECT_FALSE(now.empty());
      }
      EXPECT_EQ(fs::status(real).permissions(), before) << "the mode is kept";
      if (fault == Fault::SymbolicLink) {
        EXPECT_TRUE(fs::is_symlink(target)) << "the link is still a link";
      }
      EXPECT_EQ(temporariesIn(folder), std::vector<std::string>{}) << "no temporary file left";
      EXPECT_EQ(temporariesIn(fs::path(real).parent_path().string()), std::vector<std::string>{});
    }
    if (disk) disk->readOnly(false);
  }
}

// Two programs saving one file at once: the target always holds one of the
// two documents whole, and each program's exit status says what it did.
TEST_F(WritersAgainstFaults, TwoHundredConcurrentSavePairsLeaveOneWholeDocument) {
  const std::string kxcalc = KX_RUNTIME_DIR "/kxcalc";
  // two different documents: the Brayton chain, and the same with one state more
  const std::string first = document_;
  loadDiagram();
  addSource(kInfiniteSource, 400, 400);
  const std::string second = scratch_.file("second.kx1");
  ASSERT_EQ(writeDocument(second.c_str()), 1);
  const std::vector<uint8_t> a = kxtest::readFile(first), b = kxtest::readFile(second);
  ASSERT_NE(a, b);
  const std::string target = scratch_.file("shared.kx1");
  int wrong = 0;
  for (int pair = 0; pair < 200; ++pair) {
    const std::string command = "(" + kxcalc + " --no-calc --save " + target + " " + first + " >/dev/null 2>&1; echo $? >" +
                                scratch_.file("a.status") + ") & (" + kxcalc + " --no-calc --save " + target + " " + second +
                                " >/dev/null 2>&1; echo $? >" + scratch_.file("b.status") + ") & wait";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<uint8_t> left = kxtest::readFile(target);
    const bool whole = left == a || left == b;
    const bool truthful = files_test::readText(scratch_.file("a.status")) == "0\n" &&
                          files_test::readText(scratch_.file("b.status")) == "0\n";
    if (!whole || !truthful) ++wrong;
    EXPECT_TRUE(whole) << "pair " << pair << ": " << left.size() << " bytes";
    EXPECT_TRUE(truthful) << "pair " << pair;
    if (wrong > 3) break;
  }
  EXPECT_EQ(temporariesIn(scratch_.path()), std::vector<std::string>{});
}

}  // namespace
