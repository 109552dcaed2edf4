// DiskFiles on the real file system: a written file reaches its target only
// on commit and replaces it without changing anything else the target had,
// and what must not be replaced is refused, whoever runs the program; a file
// is read only when the file opened is a plain one, so that a FIFO or a
// device named as the data file never holds the program.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>

#include "control/gravo.h"
#include "core/state.h"
#include "support/session.h"
#include "support/unprivileged.h"

namespace gravo {
namespace {

// The names in a directory, so that a test sees a file left behind.
std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(0, ::stat(path.c_str(), &st)) << path;
    return st;
}

// Puts the one line OLD into a new file at PATH, as the user of a test would
// find it before a write; false when it cannot be made.
bool writeOld(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool ok = std::fputs("OLD\n", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

bool isLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Writes the lines through a new OutFile for NAME and commits it.
bool store(FileSystem& files, const std::string& name, const std::vector<std::string>& lines) {
    auto out = files.openWrite(name);
    if (!out) return false;
    for (const std::string& l : lines) out->writeLine(l);
    return out->commit();
}

// The three ways a target can stand: not there yet, a file with one link
// (replaced by a new file renamed over it), a file with a second link
// (overwritten where it is). In each, a link planted under the name the
// temporary file once had stays unfollowed.
TEST(DiskFiles, AWrittenFileReachesItsTargetOnlyWhenCommittedAndLeavesNothingBehind) {
    struct Case {
        const char* label;
        bool exists;
        bool secondLink;
    };
    const Case cases[] = {
        {"a new file", false, false},
        {"a file with one link", true, false},
        {"a file with a second link", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::ScratchDir dir;
        dir.write("VICTIM.DAT", "NOT TO BE TOUCHED\n");
        ASSERT_EQ(0, ::symlink("VICTIM.DAT", (dir.path() + "/NET.DAT.gravo-new").c_str()));
        if (c.exists) dir.write("NET.DAT", "OLD\n");
        if (c.secondLink) {
            ASSERT_EQ(0, ::link((dir.path() + "/NET.DAT").c_str(), (dir.path() + "/ALSO.DAT").c_str()));
        }
        const std::set<std::string> before = namesIn(dir.path());
        DiskFiles files(dir.path());
        {
            auto out = files.openWrite("NET.DAT");
            ASSERT_TRUE(out);
            EXPECT_TRUE(out->writeLine("HALF"));
            // Dropped before commit: as if the write had failed part way.
        }
        EXPECT_EQ(before, namesIn(dir.path()));
        if (c.exists) {
            EXPECT_EQ("OLD\n", dir.read("NET.DAT"));
        }

        auto out = files.openWrite("NET.DAT");
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->writeLine("NEW"));
        EXPECT_TRUE(out->writeLine(""));
        if (c.exists) {
            EXPECT_EQ("OLD\n", dir.read("NET.DAT"));
        }
        EXPECT_TRUE(out->commit());
        EXPECT_EQ("NEW\n\n", dir.read("NET.DAT"));
        if (c.secondLink) {
            EXPECT_EQ("NEW\n\n", dir.read("ALSO.DAT"));
        }

        std::set<std::string> after = before;
        after.insert("NET.DAT");
        EXPECT_EQ(after, namesIn(dir.path()));
        EXPECT_EQ("NOT TO BE TOUCHED\n", dir.read("VICTIM.DAT"));
        EXPECT_TRUE(isLink(dir.path() + "/NET.DAT.gravo-new"));
    }
}

TEST(DiskFiles, NamesThatNameNoFile) {
    test::ScratchDir dir;
    dir.write("NET.DAT", "X\n");
    DiskFiles files(dir.path());
    EXPECT_TRUE(files.exists("NET.DAT"));
    EXPECT_FALSE(files.exists(""));
    EXPECT_FALSE(files.exists(std::string("NET.DAT\0XYZ", 11)));
    EXPECT_FALSE(files.openWrite(std::string("NET.DAT\0XYZ", 11)));
    EXPECT_FALSE(files.exists("."));  // a directory is not a data file
    EXPECT_FALSE(files.openRead("MISSING.DAT"));
    EXPECT_FALSE(files.openWrite("NO/SUCH/DIR/NET.DAT"));
    ASSERT_EQ(0, ::symlink("LOOP2", (dir.path() + "/LOOP1").c_str()));
    ASSERT_EQ(0, ::symlink("LOOP1", (dir.path() + "/LOOP2").c_str()));
    EXPECT_FALSE(files.openWrite("LOOP1"));  // links that go round
}

// What a name leads to is judged on the file opened, without waiting for a
// FIFO's writer: a check of the name before the open would let a FIFO put in
// its place between the two hold the program.
TEST(DiskFiles, OnlyAPlainFileIsOpenedForReading) {
    test::ScratchDir dir;
    dir.write("NET.DAT", "FIRST\r\nSECOND\n");
    ASSERT_EQ(0, ::mkfifo((dir.path() + "/PIPE.DAT").c_str(), 0644));
    ASSERT_EQ(0, ::mkdir((dir.path() + "/DIR.DAT").c_str(), 0755));
    ASSERT_EQ(0, ::symlink("PIPE.DAT", (dir.path() + "/LINK.DAT").c_str()));
    ASSERT_EQ(0, ::symlink("NET.DAT", (dir.path() + "/TONET.DAT").c_str()));
    DiskFiles files(dir.path());
    struct Case {
        const char* name;
        bool opened;
    };
    const Case cases[] = {
        {"NET.DAT", true},  {"TONET.DAT", true},  {"PIPE.DAT", false},    {"LINK.DAT", false},
        {"DIR.DAT", false}, {"/dev/null", false}, {"MISSING.DAT", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto in = files.openRead(c.name);
        ASSERT_EQ(c.opened, static_cast<bool>(in));
        if (!in) continue;
        // Read as any file is, line by line, after the open that did not wait.
        std::string line;
        ASSERT_TRUE(in->readLine(line));
        EXPECT_EQ("FIRST", line);
        ASSERT_TRUE(in->readLine(line));
        EXPECT_EQ("SECOND", line);
        EXPECT_FALSE(in->readLine(line));
    }
}

// Lines of exactly LENGTH bytes, each of at most 100 'F's and its end, that
// put the next line at offset LENGTH of the file; their reads go to LINES.
std::string filler(std::size_t length, std::vector<std::string>& lines) {
    std::string text;
    while (text.size() < length) {
        const std::size_t n = std::min<std::size_t>(100, length - text.size() - 1);
        text += std::string(n, 'F') + "\n";
        lines.push_back(std::string(n, 'F'));
    }
    return text;
}

// A data file's lines as read: each cut to its first 128 characters and a
// carriage return ending what is kept dropped, whether the line lies whole
// in the read buffer (8192 bytes) or runs across its end, at the edge of
// what is kept and on either side of it.
TEST(DiskFiles, ALineIsReadTheSameInTheBufferAndAcrossItsEnd) {
    const std::string A127(127, 'A'), A128(128, 'A');
    struct Case {
        const char* label;
        std::size_t at;    // the line's offset in the file
        std::string text;  // the line and its end as in the file
        std::string read;  // the line as read
    };
    const Case cases[] = {
        {"a line of the characters kept", 0, A128 + "\n", A128},
        {"one character more is cut", 0, A128 + "B\n", A128},
        {"a carriage return after all that is kept stays cut", 0, A128 + "\r\n", A128},
        {"a carriage return at the last column kept is dropped", 0, A127 + "\r\n", A127},
        {"a lone carriage return", 0, "\r\n", ""},
        {"an empty line", 0, "\n", ""},
        {"a carriage return inside the line stays", 0, "A\rB\n", "A\rB"},
        {"a last line without its end", 0, "END", "END"},
        {"a line across the buffer's end", 8190, "ABCDEF\n", "ABCDEF"},
        {"its end the buffer's first byte", 8186, "ABCDEF\n", "ABCDEF"},
        {"its end the buffer's last byte", 8185, "ABCDEF\n", "ABCDEF"},
        {"a carriage return last in the buffer", 8187, "ABCD\r\n", "ABCD"},
        {"a long line across the buffer's end", 8100, A128 + "B\n", A128},
        {"a line of the characters kept across it", 8100, A128 + "\n", A128},
        {"a last line without its end across it", 8190, "ABCDEF", "ABCDEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::ScratchDir dir;
        std::vector<std::string> lines;
        // A line after it, unless it is the file's last.
        const bool ended = c.text.back() == '\n';
        const std::string text = filler(c.at, lines) + c.text + (ended ? "NEXT\n" : "");
        lines.push_back(c.read);
        if (ended) lines.push_back("NEXT");
        dir.write("NET.DAT", text);
        DiskFiles files(dir.path());
        auto in = files.openRead("NET.DAT");
        ASSERT_TRUE(in);
        std::string line;
        for (const std::string& want : lines) {
            ASSERT_TRUE(in->readLine(line));
            EXPECT_EQ(want, line);
        }
        EXPECT_FALSE(in->readLine(line));
    }
}

// A FIFO named as the data file at start-up is no file to load: the program
// says so and asks again, and loads the next name given.
TEST(DiskFiles, AFifoNamedAsTheDataFileIsRefusedAndTheQuestionAsked) {
    test::ScratchDir dir;
    dir.write("NET.DAT", test::readFile(std::string(GRAVO_SESSIONS_DIR) + "/_fixtures/two-conduits/NET.DAT"));
    ASSERT_EQ(0, ::mkfifo((dir.path() + "/PIPE.DAT").c_str(), 0644));
    DiskFiles files(dir.path());
    test::Bench bench("\nPIPE.DAT\nNET.DAT\n", files);
    EXPECT_EQ(EXIT_NORMAL, runSession(bench.state()));
    const std::string out = bench.out();
    // The name as typed, shown in its twenty columns.
    const std::string refused =
        "MAXIMUM):  PIPE.DAT\nNO FILE EXISTS NAMED PIPE.DAT" + std::string(12, ' ') + "\nTRY AGAIN.\n";
    EXPECT_NE(std::string::npos, out.find(refused)) << out;
    EXPECT_NE(std::string::npos, out.find("MAXIMUM):  NET.DAT\n", out.find(refused))) << out;
    EXPECT_EQ(2, bench.state().NCOND);
}

// The ways a name can lead to the file another name gives, and the look-alikes
// that lead elsewhere.
TEST(DiskFiles, SameFileByAnyPathOrLink) {
    test::ScratchDir dir;
    dir.write("NET.DAT", "X\n");
    dir.write("COPY.DAT", "X\n");
    ASSERT_EQ(0, ::symlink("NET.DAT", (dir.path() + "/SOFT.LNK").c_str()));
    ASSERT_EQ(0, ::link((dir.path() + "/NET.DAT").c_str(), (dir.path() + "/HARD.LNK").c_str()));
    ASSERT_EQ(0, ::symlink("GONE.DAT", (dir.path() + "/DANGLING.LNK").c_str()));
    const struct {
        const char* name;
        bool same;
    } cases[] = {
        {"NET.DAT", true},   {"./NET.DAT", true}, {"SOFT.LNK", true},      {"HARD.LNK", true},
        {"COPY.DAT", false}, {"GONE.DAT", false}, {"DANGLING.LNK", false}, {".", false},
    };
    DiskFiles files(dir.path());
    for (const auto& c : cases) {
        EXPECT_EQ(c.same, files.sameFile(c.name, "NET.DAT")) << c.name;
    }
    EXPECT_TRUE(files.sameFile(dir.path() + "/NET.DAT", "NET.DAT")) << "a full path";
    EXPECT_FALSE(files.sameFile("GONE.DAT", "GONE.DAT")) << "no file at all";
}

// What the stored file is reached by, and what it had, stays.
TEST(DiskFiles, AReplacedFileKeepsItsPermissionsAndEveryNameThatLeadsToIt) {
    struct Case {
        const char* label;
        std::function<void(const std::string& dir)> setup;
        std::string written;             // the name written to
        std::string real;                // the file that must hold the new records
        std::vector<std::string> links;  // names that must still be symbolic links
    };
    auto file = [](const std::string& path, mode_t mode) {
        ASSERT_TRUE(writeOld(path));
        ASSERT_EQ(0, ::chmod(path.c_str(), mode));
    };
    const Case cases[] = {
        {"a plain file keeps its permissions",
         [&](const std::string& d) { file(d + "/NET.DAT", 0640); },
         "NET.DAT",
         "NET.DAT",
         {}},
        {"a link is written through",
         [&](const std::string& d) {
             file(d + "/REAL.DAT", 0604);
             ASSERT_EQ(0, ::symlink("REAL.DAT", (d + "/NET.DAT").c_str()));
         },
         "NET.DAT",
         "REAL.DAT",
         {"NET.DAT"}},
        {"a link to a file not yet there makes that file",
         [&](const std::string& d) { ASSERT_EQ(0, ::symlink("LATER.DAT", (d + "/NET.DAT").c_str())); },
         "NET.DAT",
         "LATER.DAT",
         {"NET.DAT"}},
        {"a link to a link in another directory, each relative to its own",
         [&](const std::string& d) {
             ASSERT_EQ(0, ::mkdir((d + "/SUB").c_str(), 0755));
             file(d + "/REAL.DAT", 0600);
             ASSERT_EQ(0, ::symlink("../REAL.DAT", (d + "/SUB/HOP.DAT").c_str()));
             ASSERT_EQ(0, ::symlink("SUB/HOP.DAT", (d + "/NET.DAT").c_str()));
         },
         "NET.DAT",
         "REAL.DAT",
         {"NET.DAT", "SUB/HOP.DAT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::ScratchDir dir;
        c.setup(dir.path());
        const bool existed = ::access((dir.path() + "/" + c.real).c_str(), F_OK) == 0;
        const mode_t mode = existed ? statOf(dir.path() + "/" + c.real).st_mode & 07777 : 0;
        const std::set<std::string> before = namesIn(dir.path());
        DiskFiles files(dir.path());
        ASSERT_TRUE(store(files, c.written, {"NEW"}));
        EXPECT_EQ("NEW\n", dir.read(c.real));
        if (existed) {
            EXPECT_EQ(mode, statOf(dir.path() + "/" + c.real).st_mode & 07777);
        }
        for (const std::string& l : c.links) EXPECT_TRUE(isLink(dir.path() + "/" + l)) << l;
        std::set<std::string> after = before;
        after.insert(c.real);
        EXPECT_EQ(after, namesIn(dir.path()));
    }
}

// Whoever runs the program: the superuser, who may write any file, is
// refused a file whose permission bits deny writing too.
TEST(DiskFiles, ADirectoryOrAReadOnlyFileIsNotReplaced) {
    struct Case {
        const char* label;
        bool directory;
    };
    for (const Case& c : {Case{"a directory", true}, Case{"a read-only file", false}}) {
        SCOPED_TRACE(c.label);
        test::ScratchDir dir;
        const std::string path = dir.path() + "/NET.DAT";
        if (c.directory) {
            ASSERT_EQ(0, ::mkdir(path.c_str(), 0755));
        } else {
            dir.write("NET.DAT", "OLD\n");
            ASSERT_EQ(0, ::chmod(path.c_str(), 0444));
        }
        DiskFiles files(dir.path());
        EXPECT_FALSE(files.openWrite("NET.DAT"));
        if (!c.directory) {
            EXPECT_EQ("OLD\n", dir.read("NET.DAT"));
        }
        EXPECT_EQ(std::set<std::string>{"NET.DAT"}, namesIn(dir.path()));
    }
}

// A write that fails on the disk (here: the file size limit) leaves the old
// file whole, whether it was to be replaced by a new file or overwritten.
TEST(DiskFiles, AFailedWriteLeavesTheOldFileWhole) {
    for (bool secondLink : {false, true}) {
        SCOPED_TRACE(secondLink ? "overwritten in place" : "replaced through a new file");
        test::ScratchDir dir;
        const std::string old = "GRAVO\nTHE OLD FILE\n" + std::string(3000, 'X') + "\n";
        dir.write("NET.DAT", old);
        if (secondLink) {
            ASSERT_EQ(0, ::link((dir.path() + "/NET.DAT").c_str(), (dir.path() + "/ALSO.DAT").c_str()));
        }
        const std::set<std::string> before = namesIn(dir.path());
        const test::Outcome o = test::inChild([&]() -> std::string {
            // The limit makes a write beyond 8192 bytes fail instead of
            // ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{8192, 8192};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "the file size limit cannot be set";
            DiskFiles files(dir.path());
            if (store(files, "NET.DAT", std::vector<std::string>(200, std::string(99, 'N'))))
                return "the commit reported success";
            return "";
        });
        ASSERT_TRUE(o.ran) << o.failure;
        EXPECT_EQ("", o.failure);
        EXPECT_EQ(old, dir.read("NET.DAT"));
        if (secondLink) {
            EXPECT_EQ(old, dir.read("ALSO.DAT"));
        }
        EXPECT_EQ(before, namesIn(dir.path()));
    }
}

// A report through a new file goes to it in parts of 64 KiB as its records
// come: the file holds every record in order whether the records end below
// a part, at one, one byte past it, over many parts or in a record longer
// than a part, in place as through a new file; and a part that fails fails
// the commit, leaving the old file whole and no new file behind.
TEST(DiskFiles, ARecordsFileWrittenInPartsHoldsEveryRecordInOrder) {
    const std::size_t part = std::size_t{64} << 10;
    // Records of 99 characters and their ends, then one to make up BYTES.
    auto records = [](std::size_t bytes) {
        std::vector<std::string> lines;
        std::size_t n = 0;
        for (int i = 0; n + 100 < bytes; ++i, n += 100)
            lines.push_back(std::string(99, static_cast<char>('A' + i % 26)));
        lines.push_back(std::string(bytes - n - 1, 'Z'));
        return lines;
    };
    struct Case {
        const char* label;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"below a part", records(part - 1)},
        {"a part exactly", records(part)},
        {"one byte past a part", records(part + 1)},
        {"many parts", records(5 * part + 77)},
        {"a record longer than a part", {"FIRST", std::string(part + 10, 'L'), "LAST"}},
    };
    for (const Case& c : cases)
        for (bool secondLink : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (secondLink ? ", in place" : ", through a new file"));
            test::ScratchDir dir;
            dir.write("REPORT.TXT", "OLD\n");
            if (secondLink) {
                ASSERT_EQ(0,
                          ::link((dir.path() + "/REPORT.TXT").c_str(), (dir.path() + "/ALSO.TXT").c_str()));
            }
            std::string want;
            for (const std::string& l : c.lines) want += l + "\n";
            DiskFiles files(dir.path());
            ASSERT_TRUE(store(files, "REPORT.TXT", c.lines));
            EXPECT_TRUE(dir.read("REPORT.TXT") == want);
        }

    test::ScratchDir dir;
    dir.write("REPORT.TXT", "OLD\n");
    const std::set<std::string> before = namesIn(dir.path());
    const test::Outcome o = test::inChild([&]() -> std::string {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8192, 8192};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "the file size limit cannot be set";
        DiskFiles files(dir.path());
        if (store(files, "REPORT.TXT", records(3 * part))) return "the commit reported success";
        return "";
    });
    ASSERT_TRUE(o.ran) << o.failure;
    EXPECT_EQ("", o.failure);
    EXPECT_EQ("OLD\n", dir.read("REPORT.TXT"));
    EXPECT_EQ(before, namesIn(dir.path()));
}

// A user without the superuser's rights: a writable file in a directory that
// takes no new file is overwritten in place; a read-only file in a writable
// directory is refused.
TEST(DiskFiles, AsAnUnprivilegedUserAReadOnlyDirectoryOrAReadOnlyFile) {
    struct Case {
        const char* label;
        mode_t dirMode, fileMode;
        bool stored;
    };
    const Case cases[] = {
        {"a writable file in a read-only directory", 0555, 0644, true},
        {"a read-only file in a writable directory", 0755, 0444, false},
    };
    const test::User user = test::unprivilegedUser();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::UserDir dir;
        if (!dir.ok()) GTEST_SKIP() << dir.why();
        const std::string path = dir.path() + "/NET.DAT";
        ASSERT_TRUE(writeOld(path));
        if (::geteuid() == 0) {
            ASSERT_EQ(0, ::chown(path.c_str(), user.uid, user.gid));
        }
        ASSERT_EQ(0, ::chmod(path.c_str(), c.fileMode));
        ASSERT_EQ(0, ::chmod(dir.path().c_str(), c.dirMode));
        const test::Outcome o = test::asUnprivileged([&]() -> std::string {
            DiskFiles files(dir.path());
            const bool stored = store(files, "NET.DAT", {"NEW"});
            if (stored != c.stored) return stored ? "the file was replaced" : "the store failed";
            return "";
        });
        if (!o.ran) GTEST_SKIP() << o.failure;
        EXPECT_EQ("", o.failure);
        EXPECT_EQ(c.stored ? "NEW\n" : "OLD\n", test::readFile(path));
        EXPECT_EQ(std::set<std::string>{"NET.DAT"}, namesIn(dir.path()));
        EXPECT_EQ(c.fileMode, statOf(path).st_mode & 07777);
    }
}

// A file that another user owns keeps its owner and group, whether the
// superuser stores it or a user of its group, who cannot give a new file
// away and so overwrites it in place.
TEST(DiskFiles, AFileOfAnotherOwnerKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can make a file that another user owns";
    const test::User user = test::unprivilegedUser();
    const gid_t shared = 4242;  // a group the file's owner and the user have in common
    for (bool bySuperuser : {true, false}) {
        SCOPED_TRACE(bySuperuser ? "stored by the superuser" : "stored by a user of the file's group");
        test::UserDir dir;  // the user's own: it takes new files
        if (!dir.ok()) GTEST_SKIP() << dir.why();
        const std::string path = dir.path() + "/NET.DAT";
        ASSERT_TRUE(writeOld(path));
        const uid_t owner = bySuperuser ? user.uid : 0;
        ASSERT_EQ(0, ::chown(path.c_str(), owner, shared));
        ASSERT_EQ(0, ::chmod(path.c_str(), 0664));
        auto check = [&]() -> std::string {
            DiskFiles files(dir.path());
            return store(files, "NET.DAT", {"NEW"}) ? "" : "the store failed";
        };
        if (bySuperuser) {
            EXPECT_EQ("", check());
        } else {
            const test::Outcome o = test::asUnprivileged(check, {shared});
            if (!o.ran) GTEST_SKIP() << o.failure;
            EXPECT_EQ("", o.failure);
        }
        EXPECT_EQ("NEW\n", test::readFile(path));
        const struct stat st = statOf(path);
        EXPECT_EQ(owner, st.st_uid);
        EXPECT_EQ(shared, st.st_gid);
        EXPECT_EQ(0664u, st.st_mode & 07777);
        EXPECT_EQ(std::set<std::string>{"NET.DAT"}, namesIn(dir.path()));
    }
}

// The rule for links in a sticky directory that every user may write, for
// links the writer follows at the end of the name and in the middle of it.
// The file the link points at lies in a directory only the superuser enters,
// as the file another user might want the superuser to replace.
TEST(DiskFiles, ALinkInAStickyDirectoryThatAllMayWriteIsFollowedOnlyForItsOwnerOrTheDirectorysOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can make links that other users own";
    const uid_t me = ::geteuid();
    const uid_t other = test::unprivilegedUser().uid;
    const uid_t third = 4243;  // a user who owns neither the directory nor the follower
    struct Case {
        const char* label;
        mode_t dirMode;
        uid_t dirOwner, linkOwner;
        bool dangling;  // the link names a file not yet there
        bool midway;    // the link is a directory in the middle of the name
        bool followed;
    };
    const Case cases[] = {
        {"another user's link", 01777, me, other, false, false, false},
        {"another user's dangling link", 01777, me, other, true, false, false},
        {"another user's link to a directory, in the middle of the name", 01777, me, other, false, true,
         false},
        {"a third user's link in another user's directory", 01777, other, third, false, false, false},
        {"the follower's own link", 01777, me, me, false, false, true},
        {"the follower's own dangling link", 01777, me, me, true, false, true},
        {"the directory owner's link", 01777, other, other, false, false, true},
        {"the directory owner's link in the middle of the name", 01777, other, other, false, true, true},
        {"another user's link where the directory is not sticky", 0777, me, other, false, false, true},
        {"another user's link where only the owner may write", 01755, me, other, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::ScratchDir dir;
        const std::string priv = dir.path() + "/PRIVATE", pub = dir.path() + "/PUBLIC";
        ASSERT_EQ(0, ::mkdir(priv.c_str(), 0700));
        dir.write("PRIVATE/OUT.DAT", "PRIVATE\n");
        ASSERT_EQ(0, ::mkdir(pub.c_str(), 0755));
        const std::string link = c.midway ? pub + "/SUB" : pub + "/OUT.DAT";
        ASSERT_EQ(0, ::symlink(c.midway     ? "../PRIVATE"
                               : c.dangling ? "../PRIVATE/NEW.DAT"
                                            : "../PRIVATE/OUT.DAT",
                               link.c_str()));
        ASSERT_EQ(0, ::lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)));
        ASSERT_EQ(0, ::chown(pub.c_str(), c.dirOwner, static_cast<gid_t>(-1)));
        ASSERT_EQ(0, ::chmod(pub.c_str(), c.dirMode));
        const std::set<std::string> publicNames = namesIn(pub);

        DiskFiles files(dir.path());
        EXPECT_EQ(c.followed, store(files, c.midway ? "PUBLIC/SUB/OUT.DAT" : "PUBLIC/OUT.DAT", {"NEW"}));
        const std::string written = c.dangling ? "NEW.DAT" : "OUT.DAT";
        EXPECT_EQ(c.followed ? "NEW\n" : c.dangling ? "" : "PRIVATE\n", dir.read("PRIVATE/" + written));
        std::set<std::string> privateNames{"OUT.DAT"};
        if (c.followed) privateNames.insert(written);
        EXPECT_EQ(privateNames, namesIn(priv));
        EXPECT_EQ(publicNames, namesIn(pub));
        EXPECT_TRUE(isLink(link));
    }
}

// Two processes that overwrite one file in place at the same moment, round
// after round, each released by its own pipe: NAME in DIR, with the contents
// A and B. "" when the file was one writer's whole content after every round.
std::string raceInPlace(const std::string& dir, const std::string& name, const std::string& a,
                        const std::string& b) {
    constexpr int kRounds = 100;
    const std::string contents[2] = {a, b};
    int go[2][2], done[2];
    pid_t pids[2];
    if (::pipe(done) != 0) return "no pipe";
    for (int w = 0; w < 2; ++w) {
        if (::pipe(go[w]) != 0) return "no pipe";
        pids[w] = ::fork();
        if (pids[w] < 0) return "no child process";
        if (pids[w] == 0) {
            // Only the parent may hold a release pipe open for writing, so
            // that its close ends each writer.
            for (int v = 0; v <= w; ++v) ::close(go[v][1]);
            ::close(done[0]);
            DiskFiles files(dir);
            char byte;
            while (::read(go[w][0], &byte, 1) == 1) {
                auto out = files.openWrite(name);
                const bool ok = out && out->writeLine(contents[w]) && out->commit();
                const char said = ok ? '+' : '-';
                if (::write(done[1], &said, 1) != 1) break;
            }
            ::_exit(0);
        }
        ::close(go[w][0]);
    }
    ::close(done[1]);
    std::string failure;
    for (int round = 1; round <= kRounds && failure.empty(); ++round) {
        for (int w = 0; w < 2; ++w)
            if (::write(go[w][1], "G", 1) != 1) failure = "a writer is gone";
        for (int w = 0; w < 2 && failure.empty(); ++w) {
            char said = 0;
            if (::read(done[0], &said, 1) != 1 || said != '+') failure = "a writer failed";
        }
        const std::string now = test::readFile(dir + "/" + name);
        if (failure.empty() && now != a + "\n" && now != b + "\n")
            failure = "round " + std::to_string(round) + " left a mixed file of " +
                      std::to_string(now.size()) + " bytes";
    }
    for (int w = 0; w < 2; ++w) {
        ::close(go[w][1]);
        int status;
        ::waitpid(pids[w], &status, 0);
    }
    ::close(done[0]);
    return failure;
}

// The two ways a file is overwritten in place: it has a second hard link, or
// its directory takes no new file (for a user who is not the superuser).
// Without the lock the writes and cuts of the two interleave: the file ends
// cut in a record or padded with NUL bytes.
TEST(DiskFiles, TwoWritersOverwritingInPlaceAtOnceLeaveOneWritersWholeFile) {
    // Lengths far apart, so that the longer file cut to the shorter one's
    // length, or the shorter one padded to the longer one's, shows.
    const std::string a(400000, 'A'), b(3000, 'B');
    for (bool secondLink : {true, false}) {
        SCOPED_TRACE(secondLink ? "a file with a second link"
                                : "a file in a directory that takes no new file");
        test::UserDir dir;
        if (!dir.ok()) GTEST_SKIP() << dir.why();
        const std::string path = dir.path() + "/NET.DAT";
        ASSERT_TRUE(writeOld(path));
        if (secondLink) {
            ASSERT_EQ(0, ::link(path.c_str(), (dir.path() + "/ALSO.DAT").c_str()));
            EXPECT_EQ("", raceInPlace(dir.path(), "NET.DAT", a, b));
            continue;
        }
        const test::User user = test::unprivilegedUser();
        if (::geteuid() == 0) {
            ASSERT_EQ(0, ::chown(path.c_str(), user.uid, user.gid));
        }
        ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0555));
        const test::Outcome o =
            test::asUnprivileged([&] { return raceInPlace(dir.path(), "NET.DAT", a, b); });
        if (!o.ran) GTEST_SKIP() << o.failure;
        EXPECT_EQ("", o.failure);
        EXPECT_EQ(std::set<std::string>{"NET.DAT"}, namesIn(dir.path()));
    }
}

}  // namespace
}  // namespace gravo

namespace gravo {
namespace {

// The guard of a program against writing an output over an input: every
// way a name reaches the input, and the names that reach another file.
TEST(DiskFiles, SameTargetByAnyPathOrLinkAndForFilesNotThereYet) {
    test::ScratchDir dir;
    dir.write("P.csv", "X\n");
    dir.write("COPY.csv", "X\n");
    std::filesystem::create_directory(dir.path() + "/a");
    ASSERT_EQ(0, ::symlink("P.csv", (dir.path() + "/SOFT.csv").c_str()));
    ASSERT_EQ(0, ::link((dir.path() + "/P.csv").c_str(), (dir.path() + "/HARD.csv").c_str()));
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"P.csv", "P.csv", true},
        {"./P.csv", "P.csv", true},
        {"a/../P.csv", "P.csv", true},
        {dir.path() + "/P.csv", "P.csv", true},
        {"HARD.csv", "P.csv", true},
        {"SOFT.csv", "P.csv", true},
        {"COPY.csv", "P.csv", false},
        {"NEW.DAT", "./NEW.DAT", true},     // neither there yet: one directory, one name
        {"a/../NEW.DAT", "NEW.DAT", true},  // the directory reached another way
        {"a/NEW.DAT", "NEW.DAT", false},
        {"NEW.DAT", "P.csv", false},
    };
    // Relative names are taken from the working directory, as the programs take them.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    DiskFiles files;
    for (const auto& c : cases) EXPECT_EQ(c.same, sameTarget(files, c.a, c.b)) << c.a << " and " << c.b;
    std::filesystem::current_path(cwd);
}

TEST(DiskFiles, AWholeFileIsReadOnlyFromAPlainFileWithinItsBound) {
    test::ScratchDir dir;
    dir.write("TEN", "0123456789");
    ASSERT_EQ(0, ::mkfifo((dir.path() + "/FIFO").c_str(), 0600));
    struct Case {
        const char* label;
        std::string name;
        std::size_t limit;
        bool read;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"exactly as long as the bound", dir.path() + "/TEN", 10, true, ""},
        {"one byte beyond it", dir.path() + "/TEN", 9, false, "larger than the 9 bytes this program reads"},
        {"a FIFO without a writer does not hold the read", dir.path() + "/FIFO", 100, false,
         "not a plain file (a device, a FIFO or a socket)"},
        {"an endless device", "/dev/zero", 100, false, "not a plain file (a device, a FIFO or a socket)"},
        {"a directory", dir.path(), 100, false, "a directory, not a file"},
        {"no such file", dir.path() + "/GONE", 100, false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string text, why;
        EXPECT_EQ(readWholeFile(c.name, c.limit, text, why), c.read) << c.label;
        EXPECT_EQ(why, c.why) << c.label;
        EXPECT_EQ(text, c.read ? "0123456789" : "") << c.label;
    }
}

}  // namespace
}  // namespace gravo
