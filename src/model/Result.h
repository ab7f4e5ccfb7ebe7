#pragma once
// A value or the error that prevented it. Errors are values at the core's
// boundary; the screens turn them into the system's messages.

#include <utility>
#include <variant>

namespace kbz {

template <typename T, typename E> class Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {} // NOLINT
    Result(E error) : v_(std::in_place_index<1>, std::move(error)) {} // NOLINT

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &value() { return std::get<0>(v_); }
    const T &value() const { return std::get<0>(v_); }
    T &operator*() { return value(); }
    const T &operator*() const { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

    const E &error() const { return std::get<1>(v_); }

private:
    std::variant<T, E> v_;
};

} // namespace kbz
