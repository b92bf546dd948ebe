#pragma once
// Turns the DOS errors the services meet into their numbered RunErrors. Device
// conditions have one fixed table; each service decides the rest.

#include <optional>

#include "dos/dos_error.h"

namespace services {

// The RunError for a device condition (write-protected, not ready, ...) or a
// sharing violation; empty for any other DOS error.
std::optional<int> deviceConditionError(dos::DosError error);

// Errors of opening a file for input.
int openError(dos::DosError error);
// Errors of deleting one matched file.
int deleteError(dos::DosError error);
// Errors of changing directory.
int changeDirectoryError(dos::DosError error);

}  // namespace services
