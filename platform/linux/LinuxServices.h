#pragma once

#include "../Services.h"

namespace corvane::platform::linux_impl {

/// The real services of a Linux desktop session, for `main`.
Services makeLinuxServices();

} // namespace corvane::platform::linux_impl
