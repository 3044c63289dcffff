#include "archive_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace actionlist;
using namespace actionlist::testing;
namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "actionlist-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path_)) {
            out.push_back(e.path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

Bytes readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), {}};
}

const std::vector<Row> kRows = {{1, 0, 10.5, 20.25, 0.125}, {10, 56, -0.0, 1e308, 5e-324}};

std::vector<std::string> describe(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const Row& r : rows) {
        char line[160];
        std::snprintf(line, sizeof line, "%u %u %a %a %a", r.actionType, r.key, r.x, r.y, r.delay);
        out.push_back(line);
    }
    return out;
}

TEST(ActionListFile, ReadErrorsNameTheFile) {
    TempDir dir;
    EXPECT_EQ(readActionListFile((dir / "missing.plist").string()).alert.value_or(""),
              "The file “missing.plist” couldn’t be opened because there is no such file.");
    EXPECT_EQ(readActionListFile((dir / "no/such/dir.plist").string()).alert.value_or(""),
              "The file “dir.plist” couldn’t be opened because there is no such file.");
    fs::create_directory(dir / "folder.plist");
    EXPECT_EQ(readActionListFile((dir / "folder.plist").string()).alert.value_or(""),
              "The file “folder.plist” couldn’t be opened.");
    EXPECT_EQ(readActionListFile("").alert.value_or(""), kFileNotExist);
    if (::geteuid() != 0) {
        ASSERT_FALSE(writeActionListFile((dir / "locked.plist").string(), kRows));
        fs::permissions(dir / "locked.plist", fs::perms::none);
        EXPECT_EQ(readActionListFile((dir / "locked.plist").string()).alert.value_or(""),
                  "The file “locked.plist” couldn’t be opened because you don’t have permission "
                  "to view it.");
    }
}

TEST(ActionListFile, WriteThenRead) {
    TempDir dir;
    const std::string path = (dir / "list.plist").string();
    ASSERT_EQ(writeActionListFile(path, kRows), std::nullopt);
    EXPECT_EQ(readAll(path), encodeActionList(kRows));
    const ReadResult r = readActionListFile(path);
    EXPECT_FALSE(r.alert);
    EXPECT_EQ(describe(r.rows), describe(kRows));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"list.plist"});
}

TEST(ActionListFile, WriteReplacesTheWholeFile) {
    TempDir dir;
    const fs::path path = dir / "list.plist";
    {
        std::ofstream(path) << std::string(100000, 'x'); // longer than what replaces it
    }
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(writeActionListFile(path.string(), kRows), std::nullopt);
    EXPECT_EQ(readAll(path), encodeActionList(kRows));
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"list.plist"}); // no temporary file left

    // Through a symbolic link the file it points at is replaced; the link stays.
    fs::create_symlink("list.plist", dir / "link.plist");
    ASSERT_EQ(writeActionListFile((dir / "link.plist").string(), {kRows[0]}), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(dir / "link.plist"));
    EXPECT_EQ(readAll(path), encodeActionList({kRows[0]}));
}

TEST(ActionListFile, WriteErrorsLeaveNothingBehind) {
    TempDir dir;
    EXPECT_EQ(writeActionListFile((dir / "nope/list.plist").string(), kRows).value_or(""),
              "The folder “nope” doesn’t exist.");
    fs::create_directory(dir / "taken.plist");
    EXPECT_TRUE(writeActionListFile((dir / "taken.plist").string(), kRows));
    EXPECT_TRUE(fs::is_directory(dir / "taken.plist"));
    if (::geteuid() != 0) {
        fs::create_directory(dir / "ro");
        fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(writeActionListFile((dir / "ro/list.plist").string(), kRows).value_or(""),
                  "You don’t have permission to save the file “list.plist” in the folder “ro”.");
        fs::permissions(dir / "ro", fs::perms::owner_all);
        EXPECT_TRUE(fs::is_empty(dir / "ro"));
        fs::remove(dir / "ro");
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"taken.plist"});
}

// A save cut off by kill -9 leaves its temporary file; the next save to the folder removes it,
// and only what is surely such a leftover.
TEST(ActionListFile, SaveRemovesTemporaryFilesOfProcessesThatAreGone) {
    TempDir dir;
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    auto touch = [&](const std::string& name, std::size_t size) {
        std::ofstream(dir / name) << std::string(size, 'x');
    };
    touch(".list.plist.tmp-" + dead + "-0", 1 << 20); // the target's own, half written
    touch(".other.plist.tmp-" + dead + "-7", 10);     // another list's, same folder
    touch(".alive.plist.tmp-1-0", 10);                // a process that runs
    touch(".mine.plist.tmp-" + std::to_string(::getpid()) + "-0", 10);
    touch("list.plist.tmp-" + dead + "-0", 10); // not a name this writer makes
    touch(".notes.txt.tmp-" + dead + "-3", 10); // another program's, not a list's
    touch(".list.plist.tmp-" + dead + "-x", 10);
    touch(".held.plist.tmp-" + dead + "-0", 10); // a save elsewhere still holds it
    const int held = ::open((dir / (".held.plist.tmp-" + dead + "-0")).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    fs::create_directory(dir / (".dir.plist.tmp-" + dead + "-0"));
    fs::create_symlink("list.plist", dir / (".link.plist.tmp-" + dead + "-0"));

    ASSERT_EQ(writeActionListFile((dir / "list.plist").string(), kRows), std::nullopt);
    ::close(held);
    std::vector<std::string> kept = {
        ".alive.plist.tmp-1-0",           ".dir.plist.tmp-" + dead + "-0",
        ".held.plist.tmp-" + dead + "-0", ".link.plist.tmp-" + dead + "-0",
        ".list.plist.tmp-" + dead + "-x", ".mine.plist.tmp-" + std::to_string(::getpid()) + "-0",
        ".notes.txt.tmp-" + dead + "-3",  "list.plist",
        "list.plist.tmp-" + dead + "-0"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(dir.names(), kept);
    EXPECT_EQ(readAll(dir / "list.plist"), encodeActionList(kRows));
}

// --- Python's plistlib, an independent encoder and decoder ------------------------------------

bool havePlistlib() {
    return std::system("python3 -c 'import plistlib; plistlib.UID' >/dev/null 2>&1") == 0;
}

std::string run(const std::string& command, int* status) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
            out.append(buf, n);
        }
        *status = ::pclose(p);
    } else {
        *status = -1;
    }
    return out;
}

const std::string kScript = PF_SOURCE_DIR "/tests/actionlist/gen_plistlib.py";

TEST(ActionListFile, ReadsWhatPlistlibWrites) {
    if (!havePlistlib()) {
        GTEST_SKIP() << "no python3 with plistlib";
    }
    TempDir dir;
    const std::string path = (dir / "py.plist").string();
    int status = 0;
    std::istringstream lines(run("python3 '" + kScript + "' write '" + path + "'", &status));
    ASSERT_EQ(status, 0);
    std::vector<Row> expected;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream f(line);
        std::uint64_t type = 0, key = 0;
        std::string x, y, delay;
        f >> type >> key >> x >> y >> delay;
        expected.push_back({static_cast<std::uint32_t>(type), static_cast<std::uint16_t>(key),
                            std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr),
                            std::strtod(delay.c_str(), nullptr)});
    }
    ASSERT_EQ(expected.size(), 8u);
    const ReadResult r = readActionListFile(path);
    ASSERT_FALSE(r.alert) << *r.alert << ": " << r.detail;
    EXPECT_EQ(describe(r.rows), describe(expected));
}

TEST(ActionListFile, PlistlibReadsWhatWeWrite) {
    if (!havePlistlib()) {
        GTEST_SKIP() << "no python3 with plistlib";
    }
    TempDir dir;
    const std::string path = (dir / "ours.plist").string();
    std::vector<Row> rows = kRows;
    for (std::uint32_t i = 0; i < 7000; ++i) { // over 65535 objects: 4-byte references
        rows.push_back({i % 13, static_cast<std::uint16_t>(i * 100), i * 0.5, i * 0.25, 0.001 * i});
    }
    rows.push_back({100000, 1, 1, 2, 3});
    ASSERT_EQ(writeActionListFile(path, rows), std::nullopt);
    int status = 0;
    const std::string dump = run("python3 '" + kScript + "' dump '" + path + "'", &status);
    ASSERT_EQ(status, 0);
    // The same archive, entry by entry, as our own reading of it.
    std::string ours;
    for (const std::string& line : archiveListing(readAll(path))) {
        ours += line + "\n";
    }
    EXPECT_EQ(dump, ours);
}

} // namespace
