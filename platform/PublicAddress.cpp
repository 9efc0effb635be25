#include "platform/PublicAddress.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>
#include <libpsl.h>

namespace corvane::platform {

bool isPublicAddress(const QHostAddress& address) {
    if (address.isNull())
        return false;
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4); // also the IPv4-mapped IPv6 form
    if (isV4) {
        auto in = [v4](quint32 network, int bits) {
            return (v4 >> (32 - bits)) == (network >> (32 - bits));
        };
        return !(in(0x00000000, 8) ||  // "this network", unspecified
                 in(0x0A000000, 8) ||  // private
                 in(0x64400000, 10) || // shared (carrier-grade NAT)
                 in(0x7F000000, 8) ||  // loopback
                 in(0xA9FE0000, 16) || // link-local
                 in(0xAC100000, 12) || // private
                 in(0xC0000000, 24) || // protocol assignments
                 in(0xC0A80000, 16) || // private
                 in(0xC6120000, 15) || // benchmarking
                 in(0xE0000000, 4) ||  // multicast
                 in(0xF0000000, 4));   // reserved, broadcast
    }
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    const bool unspecified = address == QHostAddress(QHostAddress::AnyIPv6);
    return !(unspecified || address.isLoopback() || address.isLinkLocal() ||
             address.isSiteLocal() || address.isUniqueLocalUnicast() || address.isMulticast() ||
             v6[0] == 0xFF);
}

QString registrableDomain(const QString& host) {
    if (host.isEmpty() || !QHostAddress(host).isNull())
        return {};
    // The newer of the library's built-in list and the system's.
    static const psl_ctx_t* const suffixes = psl_latest(nullptr);
    if (!suffixes)
        return {};
    QByteArray name = QUrl::toAce(host).toLower();
    if (name.isEmpty())
        return {};
    if (name.endsWith('.')) // the root's dot names the same host
        name.chop(1);
    const char* domain = psl_registrable_domain(suffixes, name.constData());
    return domain ? QString::fromLatin1(domain) : QString();
}

} // namespace corvane::platform
