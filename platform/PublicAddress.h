#pragma once

class QHostAddress;
class QString;

namespace corvane::platform {

/// Whether a request to `address` leaves this machine and its local networks:
/// false for loopback, link-local, private (including unique-local, shared
/// and IPv4-mapped forms of these), multicast, broadcast, reserved and
/// unspecified addresses; true for other addresses. Whatever a page or a
/// download names goes only to public addresses.
bool isPublicAddress(const QHostAddress& address);

/// The part of `host` that one owner registers, by the public suffix list:
/// "evil.example" for "accounts.google.com.evil.example", "example.co.uk" for
/// "www.example.co.uk". `host` is taken in its ASCII (punycode) form and so is
/// the answer. Empty for an address literal, an empty host and a host that is
/// itself a public suffix or has no registrable part ("localhost").
QString registrableDomain(const QString& host);

} // namespace corvane::platform
