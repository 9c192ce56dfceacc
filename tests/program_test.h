// What the end-to-end tests share: the program as they start it, the bytes that it must write,
// and a run of it as its own process, started through the system's command interpreter as a
// user would start it.
#ifndef SZEMELYI_SZAMOK_PROGRAM_TEST_H
#define SZEMELYI_SZAMOK_PROGRAM_TEST_H

#include <string>

namespace endToEnd
{

// The program's file name, as the tests start it from the folder it is built in.
extern const std::string program;
// What it writes on every run, and the line that it writes when that cannot be written.
extern const std::string expectedOutput;
extern const std::string writeErrorLine;

std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &text);
// The exit status that std::system's result holds.
int exitStatus(int systemResult);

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

// A file name of the running test's own, so that tests run side by side do not share files.
std::string scratchName(const char *extension);

// Runs the program with the invocation's arguments, input and wrapper, its standard output
// into a file that is read back or as the redirection says, and its standard error into a file.
Result run(const Invocation &invocation);

} // namespace endToEnd

#endif
