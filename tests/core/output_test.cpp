// The record writer on the report unit: a record that cannot be written is
// remembered, and nothing is written after it.
#include "core/output.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/session.h"

namespace gravo {
namespace {

// Keeps the lines written; only the Nth write (counting from 1) fails when
// failAt is N, so that a line written after it would show.
class ReportLines : public OutFile {
public:
    explicit ReportLines(int failAt) : failAt_(failAt) {}
    bool writeLine(const std::string& line) override {
        if (++writes_ == failAt_) return false;
        lines.push_back(line);
        return true;
    }
    bool commit() override { return true; }
    std::vector<std::string> lines;

private:
    int failAt_;
    int writes_ = 0;
};

TEST(WriteRecord, AReportRecordThatIsLostIsRememberedAndEndsTheReport) {
    struct Case {
        const char* label;
        bool open;
        int failAt;  // 0 = no write fails
        std::vector<std::string> kept;
        bool failed;
    };
    const Case cases[] = {
        {"every record written", true, 0, {"1A", " B", " C"}, false},
        {"the second record fails: the third is not written", true, 2, {"1A"}, true},
        {"the last record fails", true, 3, {"1A", " B"}, true},
        {"no report open", false, 0, {}, true},
    };
    for (const Case& c : cases) {
        test::Bench b;
        State& s = b.state();
        ReportLines* out = nullptr;
        if (c.open) {
            auto f = std::make_unique<ReportLines>(c.failAt);
            out = f.get();
            s.report = std::move(f);
        }
        EXPECT_FALSE(s.REPERR) << c.label;
        writeRecord(s, LUREP, "1A");
        writeRecord(s, LUREP, " B");
        say(s, " ON THE CONSOLE");  // the console is not the report
        writeRecord(s, LUREP, " C");
        EXPECT_EQ(c.failed, s.REPERR) << c.label;
        if (out) {
            EXPECT_EQ(c.kept, out->lines) << c.label;
        }
        EXPECT_EQ("ON THE CONSOLE\n", b.out()) << c.label;
    }
}

}  // namespace
}  // namespace gravo
