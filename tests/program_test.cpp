// End-to-end tests: the built program runs as its own process, started through
// the system's command interpreter as a user would start it (or, on Windows, for
// standard outputs that refuse writes, with handles of the test's own), and the
// exact bytes it writes and its exit status are compared. The tests that only a
// POSIX system can make are in program_unix_test.cpp.
#include "program_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace endToEnd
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

} // namespace endToEnd

namespace
{

using namespace endToEnd;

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

} // namespace
