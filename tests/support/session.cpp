/*
 * Gives tests a directory of their own on disk and a State wired to fakes. ScratchDir joins each
 * name to the path made at construction, and Bench hands its own members to State by reference.
 */
#include "support/session.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace gravo::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / ("gravo-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(p);
    path_ = p.string();
}

ScratchDir::~ScratchDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& name, const std::string& text) const {
    std::ofstream out(path_ + "/" + name, std::ios::binary);
    out << text;
}

std::string ScratchDir::read(const std::string& name) const {
    return readFile(path_ + "/" + name);
}

bool ScratchDir::exists(const std::string& name) const {
    return fs::exists(path_ + "/" + name);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// files_ is not yet constructed here and is only bound to a reference; members are made in
// declaration order, so it exists before state_ does.
Bench::Bench(const std::string& input, Capacity capacity) : Bench(input, files_, capacity) {}

Bench::Bench(const std::string& input, FileSystem& files, Capacity capacity)
    : console_(input), state_(std::make_unique<State>(console_, files, clock_, printer_, capacity)) {}

}  // namespace gravo::test
