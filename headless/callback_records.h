// The local records the host hands to activations, kept while the host lives.
#ifndef KESTRANO_HEADLESS_CALLBACK_RECORDS_H
#define KESTRANO_HEADLESS_CALLBACK_RECORDS_H

#include <memory>
#include <vector>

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

}  // namespace kestrano::headless

#endif
