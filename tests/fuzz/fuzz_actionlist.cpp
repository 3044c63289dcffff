// libFuzzer target for the action-list reader: any input gives an alert or rows, never both, and
// rows read back from what the writer makes of them, bit for bit.

#include "recorder/actionlist/action_list.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const actionlist::ReadResult r = actionlist::decodeActionList({data, size});
    if (r.alert) {
        if (!r.rows.empty()) {
            std::abort();
        }
        return 0;
    }
    const actionlist::ReadResult again =
        actionlist::decodeActionList(actionlist::encodeActionList(r.rows));
    if (again.alert || again.rows.size() != r.rows.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const actionlist::Row& a = r.rows[i];
        const actionlist::Row& b = again.rows[i];
        if (a.actionType != b.actionType || a.key != b.key ||
            std::memcmp(&a.x, &b.x, sizeof a.x) != 0 || std::memcmp(&a.y, &b.y, sizeof a.y) != 0 ||
            std::memcmp(&a.delay, &b.delay, sizeof a.delay) != 0) {
            std::abort();
        }
    }
    return 0;
}
