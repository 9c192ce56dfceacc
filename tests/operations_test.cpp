// Unit tests of the program's operations and of its main, run in this process
// against the definitions in main.cpp.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

// Declared as main.cpp declares them; main is renamed for this build.
void beolvasas(int &db, std::string *tomb);
bool eldontes(int db, const std::string *tomb);
void kiiras(bool van);
int program_main();

namespace
{

constexpr int tableSize = 100;
const char *const writeErrorLine = "szemelyi_szamok: irasi hiba a kimeneten\n";

// Stands in for standard output: keeps what was written, cut into the pieces
// that each flush sent on, and can refuse writes or fail from a given flush.
class RecordingBuffer : public std::streambuf
{
  public:
    RecordingBuffer() = default;
    RecordingBuffer(bool refuseWrites, int firstFailingFlush)
        : refuseWrites_(refuseWrites), firstFailingFlush_(firstFailingFlush)
    {
    }

    const std::vector<std::string> &flushed() const { return flushed_; }
    const std::string &pending() const { return pending_; }

  protected:
    int_type overflow(int_type ch) override
    {
        if (refuseWrites_) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            pending_ += traits_type::to_char_type(ch);
        }
        return traits_type::not_eof(ch);
    }

    std::streamsize xsputn(const char *s, std::streamsize n) override
    {
        if (refuseWrites_) {
            return 0;
        }
        pending_.append(s, static_cast<std::size_t>(n));
        return n;
    }

    int sync() override
    {
        ++flushes_;
        if (!pending_.empty()) {
            flushed_.push_back(pending_);
            pending_.clear();
        }
        return firstFailingFlush_ > 0 && flushes_ >= firstFailingFlush_ ? -1 : 0;
    }

  private:
    bool refuseWrites_ = false;
    int firstFailingFlush_ = 0;
    int flushes_ = 0;
    std::vector<std::string> flushed_;
    std::string pending_;
};

// Points std::cout at a buffer of the test's and std::cerr at a string for the
// length of one test, and puts both streams back as they were afterwards.
class StandardStreams : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        std::cout.rdbuf(savedOut_);
        std::cerr.rdbuf(savedErr_);
    }

    // Also starts each call with a good std::cout and no errors recorded.
    void redirectTo(std::streambuf &out)
    {
        std::cout.rdbuf(&out);
        errors_.str("");
        std::cerr.rdbuf(&errors_);
    }

    std::string errors() const { return errors_.str(); }

  private:
    std::streambuf *savedOut_ = std::cout.rdbuf();
    std::streambuf *savedErr_ = std::cerr.rdbuf();
    std::stringbuf errors_;
};

TEST(Beolvasas, StoresTheTwoNumbersAndTheirCountOnly)
{
    std::string tomb[tableSize];
    for (std::string &entry : tomb) {
        entry = "untouched";
    }
    int db = -1;

    beolvasas(db, tomb);

    EXPECT_EQ(db, 2);
    EXPECT_EQ(tomb[0], "42345");
    EXPECT_EQ(tomb[1], "23452");
    for (int i = 2; i < tableSize; ++i) {
        EXPECT_EQ(tomb[i], "untouched") << "entry " << i;
    }
}

TEST(Eldontes, AnswersWhetherACountedEntryStartsWithOne)
{
    struct Case {
        const char *what;
        std::vector<std::string> tomb;
        int db;
        bool expected;
    };
    const Case cases[] = {
        {"the program's own two numbers", {"42345", "23452"}, 2, false},
        {"a hit in the first entry", {"12345", "23452"}, 2, true},
        {"a hit in the last counted entry", {"42345", "23452", "10000"}, 3, true},
        {"a hit just past the count", {"42345", "23452", "10000"}, 2, false},
        {"an entry that is just \"1\"", {"1"}, 1, true},
        {"an empty entry, then a hit", {"", "1"}, 2, true},
        {"empty entries only", {"", ""}, 2, false},
        {"a '1' after the first character", {"21111", "31"}, 2, false},
        {"a space before the '1'", {" 1"}, 1, false},
        {"the number 1 as a character code", {"\x01"}, 1, false},
        {"a lower-case L", {"l2345"}, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(eldontes(c.db, c.tomb.data()), c.expected);
    }
}

TEST(Eldontes, TableAsTheProgramHoldsIt)
{
    std::string tomb[tableSize];
    int db = 0;
    beolvasas(db, tomb);
    EXPECT_FALSE(eldontes(db, tomb));

    tomb[tableSize - 1] = "19999";
    EXPECT_FALSE(eldontes(db, tomb)) << "an entry past the count was read";
    EXPECT_TRUE(eldontes(tableSize, tomb)) << "the last entry of a full table was missed";
}

TEST(Eldontes, CountOfZeroOrBelowLooksAtNoEntry)
{
    // There is no table at all: looking at any entry would crash.
    for (const int db : {0, -1, -100}) {
        SCOPED_TRACE(db);
        EXPECT_FALSE(eldontes(db, nullptr));
    }
}

TEST(Eldontes, StopsAtTheFirstHit)
{
    // Only the entries up to the hit exist while the count claims a full table,
    // so a search that went on past the hit would read outside the allocation
    // (which AddressSanitizer reports).
    const auto tomb = std::make_unique<std::string[]>(2);
    tomb[0] = "42345";
    tomb[1] = "12345";
    EXPECT_TRUE(eldontes(tableSize, tomb.get()));
}

using Kiiras = StandardStreams;

TEST_F(Kiiras, WritesTheVerdictWithNoLineEndAndNoFlush)
{
    const struct {
        bool van;
        const char *text;
    } cases[] = {{true, "VAN ferfi"}, {false, "NINCS ferfi"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.van);
        RecordingBuffer out;
        redirectTo(out);

        kiiras(c.van);

        EXPECT_EQ(out.pending(), c.text);
        EXPECT_TRUE(out.flushed().empty()) << "kiiras flushed its text itself";
    }
    EXPECT_EQ(errors(), "");
}

using ProgramMain = StandardStreams;

TEST_F(ProgramMain, FlushesTheHeadingThenTheVerdictAndSucceeds)
{
    RecordingBuffer out;
    redirectTo(out);

    EXPECT_EQ(program_main(), 0);

    const std::vector<std::string> expected = {"Szemelyi szamok\n", "NINCS ferfi"};
    EXPECT_EQ(out.flushed(), expected);
    EXPECT_EQ(out.pending(), "") << "output left unflushed";
    EXPECT_EQ(errors(), "");
}

TEST_F(ProgramMain, ReportsOutputThatCouldNotBeWritten)
{
    const struct {
        const char *what;
        bool refuseWrites;
        int firstFailingFlush;
    } cases[] = {
        {"every write refused", true, 0},
        {"the heading's flush fails", false, 1},
        {"only the closing flush fails", false, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBuffer out(c.refuseWrites, c.firstFailingFlush);
        redirectTo(out);

        EXPECT_EQ(program_main(), 1);
        EXPECT_EQ(errors(), writeErrorLine);
    }
}

} // namespace
