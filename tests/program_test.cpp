// End-to-end tests: the built program runs as its own process, started through
// the system's command interpreter as a user would start it (or, on Windows, for
// standard outputs that refuse writes, with handles of the test's own), and the
// exact bytes it writes and its exit status are compared.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ; // the environment that the program is started with
#endif

namespace
{

#ifdef _WIN32
// The standard streams are text-mode streams there: a line end reaches a file as CR LF.
const std::string program = PROGRAM_NAME;
const std::string expectedOutput = "Szemelyi szamok\r\nNINCS ferfi";
const std::string writeErrorLine = "szemelyi_szamok: irasi hiba a kimeneten\r\n";
#else
const std::string program = "./" PROGRAM_NAME;
const std::string expectedOutput = "Szemelyi szamok\nNINCS ferfi";
const std::string writeErrorLine = "szemelyi_szamok: irasi hiba a kimeneten\n";
#endif

#ifndef _WIN32
// A test that cannot run here is skipped, unless SZEMELYI_SZAMOK_NO_SKIP is
// set (CI sets it), where it fails, so that no check passes by not running.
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
        GTEST_SKIP() << (why);                                                                     \
    } while (false)
#endif

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

int exitStatus(int systemResult)
{
#ifdef _WIN32
    return systemResult;
#else
    return WIFEXITED(systemResult) ? WEXITSTATUS(systemResult) : -1;
#endif
}

struct Invocation {
    std::string arguments;
    std::string input;
    std::string stdoutRedirection; // empty: into a file that is read back
    std::string wrapper;           // a command that the program runs under
};

struct Result {
    int status;
    std::string out;
    std::string err;
};

// Files are named after the running test, so that tests run side by side do
// not share them.
std::string scratchName(const char *extension)
{
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char &c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return "program_test_" + name + extension;
}

Result run(const Invocation &invocation)
{
    const std::string in = scratchName(".in");
    const std::string out = scratchName(".out");
    const std::string err = scratchName(".err");
    writeFile(in, invocation.input);
    std::remove(out.c_str());
    std::remove(err.c_str());

    std::string command = invocation.wrapper + program;
    if (!invocation.arguments.empty()) {
        command += " " + invocation.arguments;
    }
    command += " <" + in + " 2>" + err + " ";
    command += invocation.stdoutRedirection.empty() ? ">" + out : invocation.stdoutRedirection;

    Result result{exitStatus(std::system(command.c_str())), readFile(out), readFile(err)};
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(err.c_str());
    return result;
}

TEST(Program, WritesHeadingAndVerdictWhateverItIsGiven)
{
    // A program that read its arguments or its input would find men's numbers here.
    const Invocation cases[] = {
        {"", "", "", ""},
        {"12345 10000 --help", "", "", ""},
        {"", "12345\n10000\n", "", ""},
        {"1", "1", "", ""},
    };
    for (const Invocation &c : cases) {
        SCOPED_TRACE("arguments \"" + c.arguments + "\", input \"" + c.input + "\"");
        const Result result = run(c);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, expectedOutput);
        EXPECT_EQ(result.err, "");
    }
}

#ifdef _WIN32
// The command interpreter can give a program no standard output that refuses
// writes, so these runs start it with standard handles of the test's own.

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

SECURITY_ATTRIBUTES inheritable()
{
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    return attributes;
}

Handle openFile(const std::string &path, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES attributes = inheritable();
    const HANDLE handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &attributes, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot open " << path << ": error " << GetLastError();
        return nullptr;
    }
    return Handle(handle);
}

// Runs the program with the given handle, possibly none, as its standard
// output, NUL as its standard input and a file as its standard error.
Result runWithStandardOutput(HANDLE out)
{
    const std::string errPath = scratchName(".err");
    Result result{-1, "", ""};
    {
        const Handle in = openFile("NUL", GENERIC_READ, OPEN_EXISTING);
        const Handle err = openFile(errPath, GENERIC_WRITE, CREATE_ALWAYS);
        if (!in || !err) {
            return result;
        }
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in.get();
        startup.hStdOutput = out;
        startup.hStdError = err.get();
        std::string commandLine = program;
        PROCESS_INFORMATION started{};
        if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                            nullptr, &startup, &started)) {
            ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
            return result;
        }
        const Handle process(started.hProcess);
        const Handle thread(started.hThread);
        DWORD status = 0;
        if (WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0) {
            TerminateProcess(process.get(), 99);
            ADD_FAILURE() << program << " did not end within a minute";
        } else if (GetExitCodeProcess(process.get(), &status)) {
            result.status = static_cast<int>(status);
        }
    }
    result.err = readFile(errPath);
    std::remove(errPath.c_str());
    return result;
}
#endif

TEST(Program, FailsWhenStandardOutputCannotBeWritten)
{
#ifdef _WIN32
    const std::string readOnlyPath = scratchName(".out");
    writeFile(readOnlyPath, "");
    {
        const Handle readOnly = openFile(readOnlyPath, GENERIC_READ, OPEN_EXISTING);
        ASSERT_TRUE(readOnly);

        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        SECURITY_ATTRIBUTES attributes = inheritable();
        ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &attributes, 0));
        const Handle brokenPipe(writeEnd);
        CloseHandle(readEnd);

        const struct {
            const char *what;
            HANDLE out;
        } cases[] = {
            {"a file opened for reading only", readOnly.get()},
            {"a pipe whose read end is closed", brokenPipe.get()},
            {"no standard output handle at all", nullptr},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            const Result result = runWithStandardOutput(c.out);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, writeErrorLine);
        }
    }
    EXPECT_EQ(readFile(readOnlyPath), "") << "the read-only file was written";
    std::remove(readOnlyPath.c_str());
#else
    const struct {
        const char *what;
        const char *redirection;
    } cases[] = {
        {"standard output closed", ">&-"},
        {"standard output open for reading only", "1</dev/null"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Result result = run({"", "", c.redirection, ""});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, writeErrorLine);
    }
#endif
}

#ifndef _WIN32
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
#endif

} // namespace
