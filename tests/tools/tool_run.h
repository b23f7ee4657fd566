// Running one of the tools as a program in the tests: a scratch folder of the test's
// own, and a run that keeps standard output, standard error and the exit status.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ShellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder named for the tool, the test and the process, made anew for each test.
class ToolTest : public testing::Test {
protected:
    explicit ToolTest(std::string tool) : tool_(std::move(tool)) {}

    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               (tool_ + "_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Runs a shell command line (already quoted); its standard error is kept apart.
    ToolRun Run(std::string command) {
        const std::filesystem::path errFile = dir_ / "stderr";
        command += " 2>" + ShellQuoted(errFile.string());
        ToolRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return run;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.err = Slurp(errFile);
        return run;
    }

    std::filesystem::path dir_;

private:
    std::string tool_;
};
