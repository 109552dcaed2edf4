#include "support/session.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "control/gravo.h"

namespace gravo::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / ("gravo-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(p);
    path_ = p.string();
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& name, const std::string& text) const {
    std::ofstream out(path_ + "/" + name, std::ios::binary);
    out << text;
}

std::string ScratchDir::read(const std::string& name) const { return readFile(path_ + "/" + name); }

bool ScratchDir::exists(const std::string& name) const { return fs::exists(path_ + "/" + name); }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

SessionResult runSession(const ScratchDir& dir, const std::string& input) {
    Bench bench(input, dir.path());
    SessionResult r;
    r.status = RUNGRV(bench.state());
    r.transcript = bench.out();
    return r;
}

Bench::Bench(const std::string& input, const std::string& dir) : in_(input) {
    console_ = std::make_unique<StreamConsole>(in_, out_, true);
    files_ = std::make_unique<DiskFiles>(dir);
    state_ = std::make_unique<State>(*console_, *files_);
}

void Bench::type(const std::string& lines) {
    std::string rest;
    if (in_.good()) {
        const auto at = static_cast<std::size_t>(in_.tellg());
        rest = in_.str().substr(std::min(at, in_.str().size()));
    }
    in_.clear();
    in_.str(rest + lines);
}

}  // namespace gravo::test
