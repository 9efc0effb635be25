#pragma once

#include <QString>
#include <optional>

namespace corvane::platform::linux_impl {

/// A structural check of AppleScript source, standing in for the compiler on a
/// system without AppleScript: strings, `|identifiers|`, «raw codes» and block
/// comments must be closed, and every block (`tell`, handlers opened with `on`
/// or `to`, `if`, `repeat`, `try`, `considering`, `ignoring`, `using terms
/// from`, `with timeout`, `with transaction`, `script`) must be closed by a
/// matching `end`. One-line forms (`tell ... to ...`, `if ... then ...`) open
/// no block. Comments (`--`, `#`, nested `(* *)`) and `¬` line continuations
/// are understood. Nothing beyond this structure is checked.
class AppleScriptBlockChecker final {
public:
    /// None when the structure is sound; otherwise a message in the style of
    /// the AppleScript compiler naming what was expected and what was found.
    static std::optional<QString> check(const QString& source);
};

} // namespace corvane::platform::linux_impl
