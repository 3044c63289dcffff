// action-list-tool read FILE   prints the rows of an action-list file, or "alert: MESSAGE"
// action-list-tool write FILE  writes an action-list file from rows read on stdin
//
// A row is one line: actionType key x y delay, then (when read) the key's name in quotes; x, y
// and delay in %.17g, which gives every double back exactly. `write` takes the same lines, with
// or without the name.

#include "recorder/action_list_items.h"
#include "recorder/actionlist/action_list.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: action-list-tool read FILE\n"
                         "       action-list-tool write FILE < rows\n");
    return 2;
}

int readFile(const char* path) {
    const actionlist::ReadResult r = actionlist::readActionListFile(path);
    if (r.alert) {
        std::printf("alert: %s\n", r.alert->c_str());
        return 1;
    }
    // The rows as the recorder takes them in, key names included.
    for (const recorder::PlaybackItem& item : recorder::playbackItems(r.rows)) {
        std::printf("%" PRIu32 " %u %.17g %.17g %.17g \"%s\"\n", item.actionType,
                    static_cast<unsigned>(item.key), item.x, item.y, item.delay,
                    item.keyString.c_str());
    }
    return 0;
}

std::optional<std::uint64_t> parseUnsigned(const std::string& s, std::uint64_t max) {
    if (s.empty() || s[0] < '0' || s[0] > '9') {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v > max) {
        return std::nullopt;
    }
    return v;
}

std::optional<double> parseDouble(const std::string& s) {
    if (s.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (*end != '\0') {
        return std::nullopt;
    }
    return v;
}

int writeFile(const char* path) {
    std::vector<actionlist::Row> rows;
    std::string line;
    for (int n = 1; std::getline(std::cin, line); ++n) {
        std::istringstream in(line);
        std::string type, key, x, y, delay, rest;
        if (!(in >> type)) {
            continue; // blank line
        }
        in >> key >> x >> y >> delay;
        std::getline(in, rest);
        const auto restStart = rest.find_first_not_of(" \t");
        const bool restOk = restStart == std::string::npos || rest[restStart] == '"';
        const auto t = parseUnsigned(type, 0xFFFFFFFFu);
        const auto k = parseUnsigned(key, 0xFFFF);
        const auto xv = parseDouble(x), yv = parseDouble(y), dv = parseDouble(delay);
        if (!t || !k || !xv || !yv || !dv || !restOk) {
            std::fprintf(stderr,
                         "action-list-tool: line %d: expected \"actionType key x y delay\"\n", n);
            return 2;
        }
        rows.push_back(
            {static_cast<std::uint32_t>(*t), static_cast<std::uint16_t>(*k), *xv, *yv, *dv});
    }
    if (const auto error = actionlist::writeActionListFile(path, rows)) {
        std::fprintf(stderr, "save error %s\n", error->c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return usage();
    }
    if (std::strcmp(argv[1], "read") == 0) {
        return readFile(argv[2]);
    }
    if (std::strcmp(argv[1], "write") == 0) {
        return writeFile(argv[2]);
    }
    return usage();
}
