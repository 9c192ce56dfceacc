// End-to-end tests that only a POSIX system can make: a full standard output, a pipe whose
// reader has gone, and the program's writes as strace sees them.
#include "program_test.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ; // the environment that the program is started with

namespace
{

using namespace endToEnd;

// A test that cannot run here is skipped: it ends its program with the status 77, which CTest
// takes for a skip (GoogleTest's own skip exits with 0, which CTest would tell from a pass only
// by the text it prints). Where SZEMELYI_SZAMOK_NO_SKIP is set (CI sets it) it fails instead,
// so that no check passes by not running.
bool skipsAreForbidden()
{
    const char *setting = std::getenv("SZEMELYI_SZAMOK_NO_SKIP");
    return setting != nullptr && *setting != '\0';
}

#define SKIP_OR_FAIL(why)                                                                          \
    do {                                                                                           \
        if (skipsAreForbidden()) {                                                                 \
            FAIL() << (why) << ", and SZEMELYI_SZAMOK_NO_SKIP forbids skipping";                   \
        }                                                                                          \
        std::cerr << "Skipped: " << (why) << std::endl;                                            \
        std::exit(77);                                                                             \
    } while (false)

TEST(Program, FailsWhenStandardOutputIsFull)
{
    struct stat device {
    };
    if (stat("/dev/full", &device) != 0) {
        SKIP_OR_FAIL("this system has no /dev/full");
    }
    const Result result = run({"", "", ">/dev/full", ""});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, writeErrorLine);
}

// Starts the program with a pipe whose read end is already closed as its
// standard output and SIGPIPE ignored or at its default. The status is the
// exit status, or 128 plus the signal that ended the program, as a shell has it.
Result runIntoPipeWithNoReader(bool ignoreSigpipe)
{
    const std::string errPath = scratchName(".err");
    Result result{-1, "", ""};
    int ends[2];
    if (pipe(ends) != 0) {
        ADD_FAILURE() << "cannot make a pipe";
        return result;
    }
    close(ends[0]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t sigpipe;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &sigpipe);
    // Signals ignored here stay ignored in the program; those in the
    // attributes' set start at their default.
    posix_spawnattr_setflags(&attributes, ignoreSigpipe ? 0 : POSIX_SPAWN_SETSIGDEF);
    struct sigaction ignore {
    };
    struct sigaction before {
    };
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);

    std::string path = program;
    char *const argv[] = {&path[0], nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, path.c_str(), &actions, &attributes, argv, environ);
    sigaction(SIGPIPE, &before, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);

    int status = 0;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program << ": error " << spawned;
    } else if (waitpid(child, &status, 0) == child) {
        result.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : exitStatus(status);
    }
    result.err = readFile(errPath);
    std::remove(errPath.c_str());
    return result;
}

TEST(Program, ReaderThatHasGoneEndsItAsAnyFilterIsEnded)
{
    const struct {
        const char *what;
        bool ignoreSigpipe;
        int status;
        std::string err;
    } cases[] = {
        {"SIGPIPE ignored: the write fails and is reported", true, 1, writeErrorLine},
        {"SIGPIPE at its default: the signal ends the program", false, 128 + SIGPIPE, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Result result = runIntoPipeWithNoReader(c.ignoreSigpipe);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
    }
}

// The bytes of each write to file descriptor 1 in a trace made with strace -xx,
// in which every string is written as \xHH escapes, whether the call is write
// or writev (as with musl, which also writes each flush in one call).
std::vector<std::string> writesToStandardOutput(const std::string &trace)
{
    std::vector<std::string> writes;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("write(1, ", 0) != 0 && line.rfind("writev(1, ", 0) != 0) {
            continue;
        }
        std::string bytes;
        bool inString = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') {
                inString = !inString;
            } else if (inString && line.compare(i, 2, "\\x") == 0 && i + 3 < line.size()) {
                bytes += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                i += 3;
            }
        }
        writes.push_back(bytes);
    }
    return writes;
}

TEST(Program, ReachesStandardOutputInTwoWrites)
{
    const std::string probe = scratchName(".probe");
    const int traceable =
        exitStatus(std::system(("strace -qq -o /dev/null true >/dev/null 2>" + probe).c_str()));
    const std::string why = readFile(probe);
    std::remove(probe.c_str());
    if (traceable == 127) {
        SKIP_OR_FAIL("strace is not installed");
    }
    if (traceable != 0) {
        SKIP_OR_FAIL("strace cannot trace here: " + why);
    }

    const std::string trace = scratchName(".trace");
    // LeakSanitizer cannot work under ptrace, so a sanitized build is traced without it.
    const Result result = run({"", "", "",
                               "strace -qq -a1 -xx -s 65536 -e trace=write,writev "
                               "-E ASAN_OPTIONS=detect_leaks=0 -o " +
                                   trace + " "});
    const std::vector<std::string> writes = writesToStandardOutput(readFile(trace));
    std::remove(trace.c_str());
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.out, expectedOutput);
    const std::vector<std::string> expected = {"Szemelyi szamok\n", "NINCS ferfi"};
    EXPECT_EQ(writes, expected);
}

} // namespace
