#pragma once
// A value or the DOS error that prevented it. Both this and DosError are
// [[nodiscard]]: an error returned is an error to look at.

#include <utility>

#include "dos/dos_error.h"

namespace dos {

template <class T>
struct [[nodiscard]] Result {
    T value{};
    DosError error = DosError::none;

    Result() = default;
    Result(T v) : value(std::move(v)) {}
    Result(DosError e) : error(e) {}

    bool ok() const { return error == DosError::none; }
    explicit operator bool() const { return ok(); }
};

}  // namespace dos
