/*
 * Checks the saving functions in the fixture's folder_, using its Path, Contents, Names and
 * NamesIn helpers. SaveFile replaces a target whole through a temporary, follows symbolic links,
 * and writes pipes and devices directly. OutputFile writes at offsets and gives the target its new
 * content only on Finish. SaveUnderFreeName takes the first untaken numbered name, also under
 * racing threads. PendingFile is the temporary itself, named or unnamed, and a forked child killed
 * mid-save shows what a kill leaves. Many tests end by checking with Names() that no temporary is
 * left.
 */
#include "render/file_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "program/system_platform.h"
#include "render/bmp_while_drawing.h"
#include "render/colour.h"
#include "render/desktop_save.h"
#include "scene/conversions.h"
#include "support/save_fixture.h"

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;

// Replacing a 38-byte text with 6 bytes must leave exactly those 6, with no tail of the old text,
// and the folder must hold only the target afterwards.
TEST_F(SaveTest, ReplacesTheFileWholeAndLeavesNoTemporary) {
    SaveFile(Path("report.txt"), "first version, longer than the second");
    SaveFile(Path("report.txt"), "second");
    EXPECT_EQ(Contents(Path("report.txt")), "second");
    EXPECT_EQ(Names(), std::vector<std::string>{"report.txt"});
}

TEST_F(SaveTest, NewFileGetsTheUsualPermissions) {
    // With a umask of 022 the expected mode is 0644 (rw-r--r--), as for a file created with 0666;
    // the old mask is restored straight after the save so later tests are not affected.
    const mode_t old = ::umask(022);
    SaveFile(Path("x.json"), "{}");
    ::umask(old);
    EXPECT_EQ(fs::status(Path("x.json")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// The message joins the target path and the system's error text, here that of ENOENT, and nothing
// is left behind in the folder.
TEST_F(SaveTest, MissingFolderThrowsNamingPathAndReason) {
    const std::string path = Path("missing/picture.bmp");
    try {
        SaveFile(path, "x");
        FAIL() << "no failure";
    } catch (const Failure& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write " + path + ": No such file or directory");
    }
    EXPECT_TRUE(Names().empty());
}

// A folder at the target name must not be replaced by a rename: the save fails with the "Is a
// directory" text, and the folder stays, the only name present.
TEST_F(SaveTest, AFolderIsNeitherWrittenNorReplaced) {
    fs::create_directory(Path("picture.bmp"));
    try {
        SaveFile(Path("picture.bmp"), "x");
        FAIL() << "no failure";
    } catch (const Failure& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write " + Path("picture.bmp") + ": Is a directory");
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});
    EXPECT_TRUE(fs::is_directory(Path("picture.bmp")));
}

TEST_F(SaveTest, ReadOnlyFolderThrowsAndKeepsTheOldFile) {
    // The superuser bypasses folder permissions, so the save would not fail and the test would
    // prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write into any folder";
    SaveFile(Path("picture.bmp"), "old");
    // With only read and search left on the folder, no temporary can be made or renamed there, so
    // the old file must survive untouched.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(SaveFile(Path("picture.bmp"), "new"), Failure);
    EXPECT_EQ(Contents(Path("picture.bmp")), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});
}

TEST_F(SaveTest, NamesUpToTheFileSystemsLimitSave) {
    // The temporary name never grows with the target's: a name of 255 bytes
    // (the usual limit) saves, and replaces, like any other.
    const std::string longest(255, 'n');
    SaveFile(Path(longest), "first");
    SaveFile(Path(longest), "second");
    EXPECT_EQ(Contents(Path(longest)), "second");
    EXPECT_EQ(Names(), std::vector<std::string>{longest});
    // 256 bytes exceed the usual 255-byte name limit, so this save fails.
    EXPECT_THROW(SaveFile(Path(longest + "n"), "x"), Failure);
}

TEST_F(SaveTest, SymbolicLinksAreFollowedAndStay) {
    // A link to a file, a link to a link, a link by a relative name, and a
    // link to a file that does not exist yet.
    fs::create_directory(Path("real"));
    SaveFile(Path("real/a.bmp"), "old");
    fs::create_symlink(Path("real/a.bmp"), Path("link"));
    fs::create_symlink("link", Path("link-to-link"));
    // A relative link target is resolved from the link's own folder, so "dangling" leads to
    // real/b.bmp, which does not exist until the save creates it.
    fs::create_symlink("real/b.bmp", Path("dangling"));
    const std::pair<const char*, const char*> cases[] = {
        {"link", "real/a.bmp"}, {"link-to-link", "real/a.bmp"}, {"dangling", "real/b.bmp"}};
    // Each save writes the link's own name into the file the link leads to, and the link itself
    // must stay a link rather than become a regular file.
    for (auto [link, target] : cases) {
        SaveFile(Path(link), link);
        EXPECT_TRUE(fs::is_symlink(Path(link))) << link;
        EXPECT_EQ(Contents(Path(target)), link) << link;
    }
    // No temporary is left in either folder, and b.bmp now exists because the save through the
    // dangling link created it.
    EXPECT_EQ(Names(), (std::vector<std::string>{"dangling", "link", "link-to-link", "real"}));
    EXPECT_EQ(NamesIn(Path("real")), (std::vector<std::string>{"a.bmp", "b.bmp"}));
}

// Opening a FIFO for writing blocks until a reader opens it, so the reader runs on its own thread;
// 100000 bytes exceed what the pipe holds, so the writer must keep writing while the reader drains
// it.
TEST_F(SaveTest, FifoIsWrittenDirectlyAndStaysAFifo) {
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    fs::create_symlink("pipe", Path("link-to-pipe"));
    for (const char* name : {"pipe", "link-to-pipe"}) {
        std::string received;
        // The reader always opens "pipe" itself, also when the save goes through the link.
        std::thread reader([&] { received = Contents(Path("pipe")); });
        SaveFile(Path(name), std::string(100'000, 'p'));  // more than a pipe holds
        reader.join();
        EXPECT_EQ(received, std::string(100'000, 'p')) << name;
        EXPECT_TRUE(fs::is_fifo(Path("pipe"))) << name;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"link-to-pipe", "pipe"}));
}

TEST_F(SaveTest, StandardOutputThatIsAPipeIsWrittenDirectly) {
    // /dev/stdout leads through /proc/self/fd/1 to "pipe:[...]", a link
    // with no file behind its text.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // Standard output is pointed at the pipe's write end after the original is kept in saved;
    // closing pipe[1] leaves descriptor 1 as the only holder of that end.
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(pipe[1], STDOUT_FILENO);
    ::close(pipe[1]);
    std::string error;
    try {
        SaveFile("/dev/stdout", "through the pipe");
    } catch (const Failure& e) {
        error = e.what();
    }
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    char buffer[32] = {};
    // At most 31 bytes are read, so the buffer keeps its zero; got is -1 on failure and is clamped
    // to 0 below.
    const ssize_t got = ::read(pipe[0], buffer, sizeof buffer - 1);
    ::close(pipe[0]);
    // An empty error text means SaveFile threw nothing.
    EXPECT_EQ(error, "");
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), "through the pipe");
}

TEST_F(SaveTest, CharacterDeviceIsWrittenDirectlyAndStaysADevice) {
    // A null device of our own where the superuser may make one, so that a
    // mistake here never costs the system its /dev/null.
    std::string device = Path("null");
    // mknod needs privilege; when it fails the system's own /dev/null is used instead.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) device = "/dev/null";
    for (const std::string& path : {device, std::string("/dev/stdout")}) {
        // /dev/stdout is checked only when it is a character device, such as a terminal; when
        // standard output is a pipe or file it is skipped.
        if (path == "/dev/stdout" && !fs::is_character_file("/dev/stdout")) continue;
        // Even an empty save must not turn the device into a regular file.
        SaveFile(path, "");
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << path;
    }
    SaveFile(device, "to nowhere");
    struct stat status {};
    ASSERT_EQ(::stat(device.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    // An unchanged st_rdev shows the same device node is still in place.
    EXPECT_EQ(status.st_rdev, makedev(1, 3));
}

// Numbered("x", 3) gives "x_3.BMP".
std::string Numbered(const std::string& base, int n) { return base + "_" + std::to_string(n) + ".BMP"; }

// OutputFile takes writes at chosen offsets in any order: "hello " at 0 and "world" at 6 make
// "hello world", while the target keeps its old content and no other name appears until Finish.
TEST_F(SaveTest, AFileWrittenInPlacesGetsItsNameOnlyWhenFinished) {
    SaveFile(Path("picture.bmp"), "old picture");
    {
        OutputFile out(Path("picture.bmp"));
        ASSERT_TRUE(out.WritesInPlace());
        out.WriteAt(6, "world");
        out.WriteAt(0, "hello ");
        // Until it is finished the old file stays as it was, alone.
        EXPECT_EQ(Contents(Path("picture.bmp")), "old picture");
        EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});
        out.Finish();
    }
    EXPECT_EQ(Contents(Path("picture.bmp")), "hello world");
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});
}

// Leaving the scope without Finish discards the writing: the existing file keeps its old content
// and new.bmp never appears.
TEST_F(SaveTest, AFileWrittenInPlacesButNotFinishedLeavesNothing) {
    SaveFile(Path("kept.bmp"), "old picture");
    for (const char* name : {"kept.bmp", "new.bmp"}) {
        OutputFile out(Path(name));
        out.WriteAt(0, "half of a picture");
    }
    EXPECT_EQ(Contents(Path("kept.bmp")), "old picture");
    EXPECT_EQ(Names(), std::vector<std::string>{"kept.bmp"});
}

// A FIFO cannot be written at offsets, so WritesInPlace is false and the text goes through Save;
// the reader thread lets the FIFO's open complete.
TEST_F(SaveTest, APipeIsNotWrittenInPlaces) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    std::thread reader([&] { (void)Contents(Path("fifo")); });
    {
        OutputFile out(Path("fifo"));
        EXPECT_FALSE(out.WritesInPlace());
        out.Save("");
    }
    reader.join();
}

// A BMP file written band by band as its rows are finished holds the bytes
// EncodeBmp gives, whatever bands the rows come in.
TEST_F(SaveTest, BmpWrittenWhileDrawingEqualsTheWholeEncoding) {
    // Every pixel's colour depends on both x and y, so a row put in the wrong place changes the
    // bytes.
    Image picture(37, 150);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) picture.Set(x, y, PackColour(x * 7, y, (x ^ y) & 255));
    const std::vector<std::uint8_t> encoded = EncodeBmp(picture);
    const std::string whole(encoded.begin(), encoded.end());
    // Row counts as reported: none before Finish, all at once, uneven bands, counts past the
    // height of 150 such as 200, and tiny first steps.
    const std::vector<std::vector<int>> reports = {{}, {150}, {4, 8, 70, 71, 149}, {64, 128, 200}, {1, 2, 3, 130}};
    for (const std::vector<int>& rows : reports) {
        {
            OutputFile out(Path("p.bmp"));
            BmpWhileDrawing file(out, picture.Width(), picture.Height());
            for (int done : rows) file.RowsDone(picture, done);
            file.Finish(picture);
        }
        // Comparing with == keeps a mismatch from printing two whole binary files; rows.size()
        // tells which list failed.
        EXPECT_TRUE(Contents(Path("p.bmp")) == whole) << rows.size();
    }
    // A picture of another size than the file was made for fails and leaves nothing.
    {
        OutputFile out(Path("q.bmp"));
        // 151 rows against a 150-row picture make Finish throw, and since the file is never
        // finished q.bmp never appears.
        BmpWhileDrawing file(out, 37, 151);
        EXPECT_THROW(file.Finish(picture), Failure);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"p.bmp"});
}

// The names function gives an empty string past 5, which ends the search; with _1 and _2 taken the
// first free name is _3.
TEST_F(SaveTest, FreeNameIsTheFirstThatIsNotTaken) {
    const std::string base = Path("Tessaro120000");
    const auto names = [&](int n) { return n <= 5 ? Numbered(base, n) : std::string(); };
    SaveFile(Numbered(base, 1), "one");
    SaveFile(Numbered(base, 2), "two");
    EXPECT_EQ(SaveUnderFreeName("three", names), Numbered(base, 3));
    EXPECT_EQ(Contents(Numbered(base, 1)), "one");
    EXPECT_EQ(Contents(Numbered(base, 2)), "two");
    EXPECT_EQ(Contents(Numbered(base, 3)), "three");

    SaveUnderFreeName("four", names);
    SaveUnderFreeName("five", names);
    try {
        SaveUnderFreeName("six", names);
        FAIL() << "no failure";
    } catch (const Failure& e) {
        // The message names the first candidate of the sequence, not the last one tried.
        EXPECT_EQ(std::string(e.what()), "no free file name for " + Numbered(base, 1));
    }
    EXPECT_EQ(Names().size(), 5u);  // and no temporary left
    // Candidates in a folder that does not exist make the save fail and leave nothing behind.
    EXPECT_THROW(SaveUnderFreeName("x", [&](int n) { return Path("missing/a_") + std::to_string(n); }), Failure);
    EXPECT_EQ(Names().size(), 5u);
}

// Eight threads each save five pictures under names from one shared sequence; 40 distinct paths,
// each holding its own writer's text, show no two writers got the same name and none overwrote
// another.
TEST_F(SaveTest, WritersRacingForNamesEachGetTheirOwn) {
    const std::string base = Path("Tessaro");
    constexpr int writers = 8, each = 5;
    std::vector<std::thread> threads;
    std::vector<std::vector<std::string>> got(writers);
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < each; ++i)
                got[static_cast<std::size_t>(w)].push_back(SaveUnderFreeName(
                    "writer " + std::to_string(w) + " picture " + std::to_string(i),
                    [&](int n) { return n <= 1000 ? Numbered(base, n) : std::string(); }));
        });
    for (std::thread& t : threads) t.join();
    std::set<std::string> all;
    for (int w = 0; w < writers; ++w)
        for (int i = 0; i < each; ++i) {
            const std::string& path = got[static_cast<std::size_t>(w)][static_cast<std::size_t>(i)];
            all.insert(path);
            EXPECT_EQ(Contents(path), "writer " + std::to_string(w) + " picture " + std::to_string(i));
        }
    EXPECT_EQ(all.size(), std::size_t{writers * each});
    EXPECT_EQ(Names().size(), std::size_t{writers * each});
}

// A child process that starts a save and is ended by `signal` in the middle.
// Returns how the child ended.
int KillDuringSave(const std::string& folder, PendingFile::Kind kind, int signal) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The child writes part of a file and then signals itself; _exit ends it without running
        // destructors if the signal does not.
        PendingFile file(folder, folder + "/picture.bmp", kind);
        file.Write("half a picture");
        ::raise(signal);
        ::_exit(0);
    }
    // status holds the raw wait status, decoded by the caller with WIFSIGNALED.
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST_F(SaveTest, AKillLeavesNothingWhereFilesCanBeUnnamed) {
    {
        // Is there a temporary name while the file is written?
        PendingFile file(folder_.string(), "probe");
        // If the probe's pending file shows up under a name, the file system cannot hold unnamed
        // files and the test does not apply.
        if (!Names().empty()) GTEST_SKIP() << "this file system has no unnamed files";
    }
    // SIGKILL cannot be caught, so no destructor runs; only a file that never had a name vanishes
    // with the process.
    const int status = KillDuringSave(folder_.string(), PendingFile::Kind::Unnamed, SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(Names().empty());
}

// A named temporary shows as one entry starting with ".tessaro-" while written, and goes away when
// the PendingFile is destroyed unless Replace has moved it onto the target.
TEST_F(SaveTest, ANamedTemporaryIsRemovedWithTheFile) {
    {
        PendingFile file(folder_.string(), "picture.bmp", PendingFile::Kind::Named);
        file.Write("x");
        ASSERT_EQ(Names().size(), 1u);
        EXPECT_TRUE(Names()[0].starts_with(".tessaro-")) << Names()[0];
    }
    EXPECT_TRUE(Names().empty());
    {
        PendingFile file(folder_.string(), "picture.bmp", PendingFile::Kind::Named);
        file.Write("x");
        file.Replace(Path("picture.bmp"));
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});
}

// With the read end closed a write gets EPIPE; ignoring SIGPIPE keeps the process alive so the
// error reaches the Failure, whose message uses the given target text instead of a path.
TEST_F(SaveTest, WriteToDescriptorNamesTheTargetOnFailure) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ::close(pipe[0]);
    ::signal(SIGPIPE, SIG_IGN);
    try {
        WriteToDescriptor(pipe[1], "x", "standard output");
        FAIL() << "no failure";
    } catch (const Failure& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write standard output: Broken pipe");
    }
    ::signal(SIGPIPE, SIG_DFL);
    ::close(pipe[1]);
}

// A 400-digit data number must still give a file name of at most 255 bytes that keeps the
// "-153007" ending, and the second save gets "_02" instead of replacing the first.
TEST_F(SaveTest, DesktopSaveOfAVeryLongDataNumberFits) {
    const std::string stem = "TessaroNo" + SafeNamePart(std::string(400, '9')) + "-153007";
    DiskPictureFiles files;
    const Image picture(2, 2, 0x123456);
    for (int n = 1; n <= 2; ++n) {
        const std::string path = SaveWithoutReplacing(files, picture, folder_.string(), stem);
        const std::string name = fs::path(path).filename().string();
        EXPECT_LE(name.size(), 255u);
        EXPECT_TRUE(name.ends_with(n == 1 ? "-153007.BMP" : "-153007_02.BMP")) << name;
    }
    EXPECT_EQ(Names().size(), 2u);
}

}  // namespace
}  // namespace tessaro::test
