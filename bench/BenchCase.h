// One thing measured: made once per measurement of its group, with its own
// check of what it gives, then stepped one call at a time.
#pragma once

#include <cstddef>
#include <memory>

namespace orvbench {

class BenchCase {
public:
    explicit BenchCase(const char* failure) : failure_(failure) {}
    BenchCase(const BenchCase&) = delete;
    BenchCase& operator=(const BenchCase&) = delete;
    virtual ~BenchCase() = default;

    // Why the case cannot be measured (its check before the first step
    // found other results), or null.
    const char* Refusal() const { return refusal_; }

    // What a step that returns false means.
    const char* Failure() const { return failure_; }

    // One call of the measured work, with the checks of what it gives.
    virtual bool Step() = 0;

protected:
    void Refuse(const char* why) { refusal_ = why; }

private:
    const char* refusal_ = nullptr;
    const char* failure_;
};

// A case by its name ("<name>/<records>" in the figures) and how it is made
// for a reply size.
struct BenchMember {
    const char* name;
    std::unique_ptr<BenchCase> (*make)(std::size_t records);
};

}  // namespace orvbench
