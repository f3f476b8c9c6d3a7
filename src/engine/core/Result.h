// Data errors as values.
//
// Loading a file never throws out to its caller: it returns a `Result<T>`, which holds either the value
// or a `LoadError` whose message names the place and the problem
// ("content/scenes/x.json:41: object 'Rider' component 'C' field 'f': expected a number, got a string").
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace kt {

struct LoadError {
    std::string message;
};

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : data_(std::move(value)) {}
    Result(LoadError error) : data_(std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok() && "Result::value() on an error");
        return std::get<0>(data_);
    }
    const T& value() const& {
        assert(ok() && "Result::value() on an error");
        return std::get<0>(data_);
    }
    T&& value() && {
        assert(ok() && "Result::value() on an error");
        return std::get<0>(std::move(data_));
    }
    const LoadError& error() const {
        assert(!ok() && "Result::error() on a value");
        return std::get<1>(data_);
    }

private:
    std::variant<T, LoadError> data_;
};

// For operations that produce nothing but may fail.
struct Ok {};
using Status = Result<Ok>;
inline Status Success() { return Ok{}; }

} // namespace kt
