// The local records the host hands to activations, kept while the host lives.
#ifndef KESTRANO_HEADLESS_CALLBACK_RECORDS_H
#define KESTRANO_HEADLESS_CALLBACK_RECORDS_H

#include <memory>
#include <vector>

#include "hostapi/handlers.h"

namespace kestrano::headless {

/// A module may keep the local record of an activation and call through it
/// at any later time, so every record stays where it is until the host goes.
class CallbackRecords {
public:
    /// Keeps a copy of `record` and returns the copy the module gets.
    template <typename Record>
    Record &keep(const Record &record = {}) {
        auto kept = std::make_shared<Record>(record);
        records_.push_back(kept);
        return *kept;
    }

private:
    std::vector<std::shared_ptr<void>> records_;
};

/// The tables a handler record points at, which the host allocates for each
/// activation and the module fills.
struct HandlerTables {
    KhInstanceFuncs inst{};
    KhItemFuncs item{};
    KhRenderFuncs rend{};
};

/// A zeroed handler record of a class, pointing at new zeroed tables (the
/// render table only where the class's record has one), both kept in `records`.
template <typename Record>
Record &newHandlerRecord(CallbackRecords &records) {
    HandlerTables &tables = records.keep(HandlerTables{});
    Record record{};
    record.inst = &tables.inst;
    record.item = &tables.item;
    if constexpr (requires { record.rend; })
        record.rend = &tables.rend;
    return records.keep(record);
}

}  // namespace kestrano::headless

#endif
