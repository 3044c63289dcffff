#pragma once
// The action-list file: a keyed archive (Foundation's NSKeyedArchiver layout, written as a binary
// property list) whose root dictionary holds "list", an array of one dictionary per row with the
// entries "key", "x", "y", "delay" and "actionType". Files move both ways between this program
// and Foundation, so the writer lays the archive out as Foundation does and the reader accepts
// what Foundation writes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace actionlist {

struct Row {
    std::uint32_t actionType = 0;
    std::uint16_t key = 0;
    double x = 0;
    double y = 0;
    double delay = 0;
};

inline constexpr char kFileNotExist[] = "File is not exist";
inline constexpr char kUncorrectContent[] = "Uncorrect content";
inline constexpr char kDecodeError[] =
    "The data couldn’t be read because it isn’t in the correct format.";

struct ReadResult {
    std::vector<Row> rows;
    // Set when the reading failed: the message to show; rows is then empty and the caller keeps
    // the list it had.
    std::optional<std::string> alert;
    // Why decoding failed, for the log; empty otherwise.
    std::string detail;
};

// Decodes file contents: a decoding error gives kDecodeError, no top-level dictionary with string
// keys gives kFileNotExist, an empty root, no "list" or a "list" that is not an array gives
// kUncorrectContent. Elements that are not well-formed rows are skipped.
ReadResult decodeActionList(std::span<const std::uint8_t> bytes);

// Far above any real list (100,000 rows take under 10 MB); a larger file is not read.
inline constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

// Reads the whole file and decodes it; a read error gives a message naming the file. Only a
// regular file up to kMaxFileBytes is read; anything else, and running out of memory, give a
// message too.
ReadResult readActionListFile(const std::string& path);

std::vector<std::uint8_t> encodeActionList(const std::vector<Row>& rows);

// Writes the file in full or not at all: the bytes go to a temporary file in the same folder,
// which then replaces the target. Gives the error's description, or nullopt on success.
std::optional<std::string> writeActionListFile(const std::string& path,
                                               const std::vector<Row>& rows);

// The same for bytes already encoded.
std::optional<std::string> writeActionListBytes(const std::string& path,
                                                std::span<const std::uint8_t> bytes);

} // namespace actionlist
