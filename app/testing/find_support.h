// Find requests stored where a document keeps them and run into a found set,
// for the tests of finds.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/records/find_requests.h"
#include "record_set_support.h"

namespace findtest {

using recordsettest::FieldKey;
using recordsettest::Join;
using recordsettest::Key;
using recordsettest::RecordKey;

struct Criterion {
    Key ref;
    std::string text;
};
struct Request {
    bool omit;
    std::vector<Criterion> criteria;
};

// The count of a record key of up to three bytes ({n + 1, n, serial}).
inline uint32_t SerialOf(const uint8_t* key) {
    const uint8_t* b = key + 2;
    switch (key[1]) {
        case 1:
            return b[0];
        case 2:
            return 128u + ((b[0] & 0x3Fu) << 8 | b[1]);
        default:
            return 16512u + ((b[0] & 0x1Fu) << 16 | b[1] << 8 | b[2]);
    }
}

class FindRequestTest : public recordsettest::RecordSetTest {
  protected:
    // The requests stored where a document keeps them, run into the found set.
    std::set<uint32_t> Find(const std::vector<Request>& requests, int16_t* answer) {
        const Key level = {4, 1, 6, 1, 5};
        SlotDelete(d_->writableFile, level.data());
        for (size_t i = 0; i < requests.size(); ++i) {
            const Key request = Join({level, RecordKey(uint32_t(i + 1))});
            if (requests[i].omit) SlotPutKey(d_->writableFile, Join({request, FieldKey(0)}).data());
            for (const Criterion& c : requests[i].criteria) {
                Key text{uint8_t(c.text.size())};
                text.insert(text.end(), c.text.begin(), c.text.end());
                SlotPut(d_->writableFile, Join({request, c.ref}).data(), text.data());
            }
        }
        slots::Slot requestsSlot = slots::kNoSlot, result = slots::kNoSlot;
        NewSlot(&requestsSlot);
        NewSlot(&result);
        EXPECT_TRUE(SlotFindLevel(d_->writableFile, level.data(), requestsSlot));
        SlotCreateLevel(d_->writableFile, FieldKey(7).data(), result);
        *answer = RunFindRequests(d_, requestsSlot, result);
        std::set<uint32_t> found;
        uint8_t key[kReturnedKeyRoom + 1] = {0};
        SlotCheckRootKey(result);
        while (SlotNextKey(result, key)) found.insert(SerialOf(key));
        SlotFreeId(requestsSlot);
        SlotFreeId(result);
        return found;
    }

    DocumentRecord* d_ = nullptr;
};

}  // namespace findtest
