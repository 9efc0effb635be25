#pragma once

class QHostAddress;

namespace corvane::platform {

/// Whether a request to `address` leaves this machine and its local networks:
/// false for loopback, link-local, private (including unique-local, shared
/// and IPv4-mapped forms of these), multicast, broadcast, reserved and
/// unspecified addresses; true for other addresses. Whatever a page or a
/// download names goes only to public addresses.
bool isPublicAddress(const QHostAddress& address);

} // namespace corvane::platform
